#pragma once
// The countdown shown while the device applies settings or restarts. It ends early once the
// device answers again (the main window's 2.4 GHz lamp is lime) and late, six ticks after
// reaching 1, when it never does. Optionally it sends the restart command itself.
#include <QDialog>

#include <memory>

class HvLamp;
class HvSNMPRequest2Edits;
class QLabel;
class QLineEdit;
class QTimer;

class TFM_Waiting : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Waiting(QWidget* parent = nullptr);
    ~TFM_Waiting() override;

    // The lamp every new dialog watches; the main window registers its 2.4 GHz lamp.
    static void SetDefaultDeviceLamp(const HvLamp* lamp);

    QLabel* Label1;
    QLabel* La_Time;
    QLabel* seconds;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Ed_Reboot;
    // Ticks every TickMs; public so that callers can stop it for a progress note.
    QTimer* Timer1;
    // Interval of every new dialog's timer: 1200 ms; tests lower it to run countdowns fast.
    static inline int TickMs = 1200;

    int CountDown = 25;
    bool OwnReboot = true;
    int StartDelay = 2;
    bool FirstTick = true;
    int HoldCount = 0;
    const HvLamp* DeviceLamp;  // may be null: the device then never counts as back

    // One tick of the countdown.
    void Timer1Timer();
    // The close rule: refused while the count runs, allowed after three ticks waiting at 1.
    bool CloseQuery();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool DeviceAnswers() const;
    void SendRestart();

    std::unique_ptr<HvSNMPRequest2Edits> rebootRequest_;
};
