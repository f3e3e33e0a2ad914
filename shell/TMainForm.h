// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module's only top-level window: the front panel with its lamps, the status poll, the
// device values pages read from here, the configuration commands and the menu that opens
// every page. Its construction runs the start-up from the launch arguments.
//
// Nothing here waits for the device: the window's own reads and the command set are
// asynchronous, sent in the order of the blocking sequence they replace, so the window stays
// responsive while the device is silent.
#include "HvPcAddresses.h"

#include <QMainWindow>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class HvFrontPanel;
class HvInstanceLock;
class HvLamp;
class HvPageWait;
class HvSNMPRequest;
class HvSNMPRequest2Edits;
class HvStatusBar;
class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QTimer;
struct HvSNMPError;

namespace Ui {
class MainForm;
}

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

    HvFrontPanel* FrontPanel = nullptr;
    HvStatusBar* MainStatusBar = nullptr;
    HvLamp* LED_Power = nullptr;
    HvLamp* LED_APstatus = nullptr;
    HvLamp* LED_24GLan = nullptr;
    HvLamp* LED_5GLan = nullptr;
    QTimer* LedStatus = nullptr;
    QTimer* LedBlink = nullptr;
    QTimer* Timer1 = nullptr;
    QLineEdit* IPAddressEdit = nullptr;
    QLineEdit* SubMaskEdit = nullptr;
    QLineEdit* Ed_SysIpaddress = nullptr;
    QComboBox* Cbox_SaveAct = nullptr;
    QComboBox* Cbox_Discard = nullptr;
    QComboBox* Cbox_Restart = nullptr;
    QComboBox* CB_Led2dot4G = nullptr;
    QComboBox* CB_Led5G = nullptr;

    bool DeviceAlive = true;
    int RefreshTick = 0;
    // Per-try time-out of the status poll in hundredths of a second; tests shorten it.
    static inline unsigned PollTimeout = 3000;

    void LedStatusTimer();
    void LedBlinkTimer();
    bool Blinking() const;
    void Timer1Timer();
    // Send the command set; the waiting dialog follows once the device has taken it.
    void SaveandActivate1Click();
    void DiscardChanges1Click();

    // One of the window's reads, or its command set, still waits for an answer.
    bool ReadsOutstanding() const;

    // Fills PcAddresses and PcGateways and appends to result the gateways sharing a
    // 255.255.255.0 network with one of the PC's addresses. Callers pass PcSubnetGateways.
    void DiscoverPcAddresses(QStringList& result);
    const QStringList& PcAddresses() const { return pc_.PcAddresses; }
    const QStringList& PcGateways() const { return pc_.PcGateways; }
    const QStringList& IpConfigList() const { return pc_.IpConfigList; }
    QStringList PcSubnetGateways;

    QAction* MenuAction(const QString& handler) const;

private:
    bool StartUp(const QStringList& arguments);
    void ConnectMenu();
    void BuildRequests();
    void OpenPage(const QString& handler);
    void OnPollDone(const HvSNMPError& error);
    void SetAllLampsBlack();
    void RunCommand(const char* saveAct, const char* discard, int count, const QString& line2);
    void NextCommand();
    void SendCommand(const char* saveAct, const char* discard, int count, const QString& line2);

    // Sends a read unless the request still waits for an answer, which then serves.
    void Read(HvSNMPRequest2Edits* request);
    void OnReadDone(HvSNMPRequest2Edits& request);

    std::unique_ptr<Ui::MainForm> ui_;
    bool started_ = false;
    HvPcAddresses pc_;
    std::unique_ptr<HvInstanceLock> instanceLock_;
    std::unique_ptr<HvPageWait> pageWait_;
    std::unique_ptr<HvSNMPRequest> poll_;
    std::unique_ptr<HvSNMPRequest2Edits> lanRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> sysIpRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> commandRequest_;
    std::unique_ptr<HvSNMPRequest2Edits> ledRequest_;
    // Commands wait for the one before to end (with its countdown), and for the command
    // request to be free.
    std::deque<std::function<void()>> commands_;
    bool commandRunning_ = false;
    // The running command first, then the queued ones, by the options they write.
    QStringList pendingCommands_;
};
