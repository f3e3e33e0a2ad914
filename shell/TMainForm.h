#pragma once
// The module's only top-level window: the front panel with its lamps, the status poll, the
// device values pages read from here, the configuration commands and the menu that opens
// every page. Its construction runs the start-up from the launch arguments.
#include "HvPcAddresses.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class HvFrontPanel;
class HvInstanceLock;
class HvLamp;
class HvSNMPRequest;
class HvSNMPRequest2Edits;
class HvStatusBar;
class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QTimer;
struct HvSNMPError;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Creates a page for a menu item; the window shows it modally and destroys it.
    using PageFactory = std::function<QDialog*(QWidget* parent)>;
    // Menu items are named after their handlers ("Information1Click", ...). An item whose
    // page is not registered is shown disabled.
    static void RegisterPage(const QString& handler, PageFactory factory);

    // Runs the start-up with the process arguments (without the program name). When it
    // ends the program (no arguments, bad switch, second module, no session), Started()
    // is false and the user has been told why.
    explicit TMainForm(const QStringList& arguments, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The one main window pages reach; null before it exists.
    static TMainForm* Current();
    bool Started() const { return started_; }

    // Texts of the start-up.
    QString AgentAddressText;
    QString CfgVersionText;
    QString InstallDirectory;
    QString CfgDirectory;
    QString LogDirectory;

    HvFrontPanel* FrontPanel;
    HvStatusBar* MainStatusBar;
    HvLamp* LED_Power;
    HvLamp* LED_APstatus;
    HvLamp* LED_24GLan;
    HvLamp* LED_5GLan;
    QTimer* LedStatus;
    QTimer* LedBlink;
    QTimer* Timer1;
    QLineEdit* IPAddressEdit;
    QLineEdit* SubMaskEdit;
    QLineEdit* Ed_SysIpaddress;
    QComboBox* Cbox_SaveAct;
    QComboBox* Cbox_Discard;
    QComboBox* Cbox_Restart;
    QComboBox* CB_Led2dot4G;
    QComboBox* CB_Led5G;

    bool DeviceAlive = true;
    int RefreshTick = 0;
    // Per-try time-out of the status poll in hundredths of a second; tests shorten it.
    unsigned PollTimeout = 3000;

    void LedStatusTimer();
    void LedBlinkTimer();
    void Timer1Timer();
    void SaveandActivate1Click();
    void DiscardChanges1Click();

    // Fills PcAddresses and PcGateways and appends to result the gateways sharing a
    // 255.255.255.0 network with one of the PC's addresses. Callers pass PcSubnetGateways.
    void DiscoverPcAddresses(QStringList& result);
    const QStringList& PcAddresses() const { return pc_.PcAddresses; }
    const QStringList& PcGateways() const { return pc_.PcGateways; }
    const QStringList& IpConfigList() const { return pc_.IpConfigList; }
    QStringList PcSubnetGateways;

    QAction* MenuAction(const QString& handler) const;

private:
    struct MenuItem;
    bool StartUp(const QStringList& arguments);
    void BuildMenu();
    void BuildRequests();
    void OpenPage(const QString& handler);
    void OnPollDone(const HvSNMPError& error);
    void SetAllLampsBlack();
    void RunCommand(const char* saveAct, const char* discard, int count, const QString& line2);

    bool started_ = false;
    HvPcAddresses pc_;
    std::unique_ptr<HvInstanceLock> instanceLock_;
    std::unique_ptr<HvSNMPRequest> poll_;
    std::unique_ptr<HvSNMPRequest2Edits> lanRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> sysIpRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> commandRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> ledRequest_;
};
