// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The countdown shown while the device applies settings or restarts. It ends early once the
// device answers again (the main window's 2.4 GHz lamp is lime) and late, six ticks after
// reaching 1, when it never does. Optionally it sends the restart command itself.
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class HvLamp;
class HvSNMPRequest2Edits;
class QTimer;
namespace Ui {
class FM_Waiting;
}

class TFM_Waiting : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Waiting(QWidget* parent = nullptr);
    ~TFM_Waiting() override;

    // The lamp every new dialog watches; the main window registers its 2.4 GHz lamp.
    static void SetDefaultDeviceLamp(const HvLamp* lamp);

    // The countdown in one call: shown modally until it ends. Empty texts keep the dialog's
    // own caption and lines.
    static void Run(QWidget* parent, int countDown, const QString& caption, const QString& line2, const QString& line3,
                    bool ownReboot = false);
    // The modeless progress note: no count and no timer, the parent disabled while it shows.
    // Destroying the note enables the parent again.
    static std::unique_ptr<TFM_Waiting> ShowProgress(QWidget* parent, const QString& line2, const QString& line3);

    // Ticks every TickMs; public so that tests can drive the ticks by hand.
    QTimer* Timer1;
    // Interval of every new dialog's timer: 1200 ms; tests lower it to run countdowns fast.
    static inline int TickMs = 1200;

    int CountDown = 25;
    bool OwnReboot = true;
    int StartDelay = 2;
    bool FirstTick = true;
    int HoldCount = 0;
    const HvLamp* DeviceLamp;  // may be null: the device then never counts as back

    // A progress note of a file transfer offers to end it: the note's Cancel button runs
    // `cancel` (once; the button is disabled then). WithdrawCancel hides the button again.
    void OfferCancel(std::function<void()> cancel);
    void WithdrawCancel();
    bool OffersCancel() const;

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

    std::unique_ptr<Ui::FM_Waiting> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> rebootRequest_;
    QPointer<QWidget> progressOf_;  // the parent a progress note disabled
    std::function<void()> cancel_;
};
