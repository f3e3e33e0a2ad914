// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated access point: its variables, pending and active configuration, the
// commands written through SNMP and the faults a test can inject. Knows nothing of SNMP
// encoding; the agent hands it variable bindings and SNMP error-status values come back.
#include "SimModelFile.h"
#include "SimTftp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct SimVarBind {
    SimOid oid;
    SimValue value;
};

// What one set wrote, for the rules that react to it.
struct SimWrite {
    const std::vector<SimOid>& written;
    const SimVariables& before;  // the settings as they were before the set
    bool Wrote(const SimOid& oid) const;
};

// A set as the device would hold it if it were accepted: its bindings over the pending
// values. Checks between settings look at it before anything changes.
class SimProposal {
public:
    SimProposal(const std::vector<SimVarBind>& vbs, const std::vector<SimOid>& resolved, const SimVariables& pending)
        : vbs_(vbs), resolved_(resolved), pending_(pending) {}
    // The last binding writing `oid`, or -1.
    long Binding(const SimOid& oid) const;
    bool Writes(const SimOid& oid) const { return Binding(oid) >= 0; }
    const SimValue* Value(const SimOid& oid) const;
    int64_t Int(const SimOid& oid) const;
    std::string Bytes(const SimOid& oid) const;

private:
    const std::vector<SimVarBind>& vbs_;
    const std::vector<SimOid>& resolved_;
    const SimVariables& pending_;
};

struct SimTimings {
    int applyQuietMs = 12000;    // "Save and Activate": the module counts down 20 s
    int discardQuietMs = 30000;  // "Discard Changes": 50 s
    int rebootQuietMs = 40000;   // restart, factory default, upgrades: 60 s
    int scanMs = 800;            // refresh and scan commands answer after this
    int installMs = 4000;        // firmware / language pack installation
};

struct SimFaults {
    int delayMs = 0;                  // added before every request is processed
    int dropEvery = 0;                // drop every n-th request (0: none)
    std::map<SimOid, int> errors;     // error-status answered for requests touching the OID
    std::map<SimOid, int> setErrors;  // the same for sets only: reads go on as before
    std::optional<SimOid> stuckWalk;  // get-next under this prefix makes no progress
    std::optional<SimOid> v1End;      // SNMPv1 get-next leaving this prefix gets noSuchName
    std::optional<SimOid> endless;    // get-next past the last row of this table invents rows
};

class SimDevice {
public:
    // SNMP error-status values used in answers.
    enum Status {
        Pending = -1,  // the answer waits for a transfer or a scan: see Poll
        NoError = 0,
        GenErr = 5,
        WrongType = 7,
        WrongLength = 8,
        WrongValue = 10,
        NoCreation = 11,
        InconsistentValue = 12,
        ResourceUnavailable = 13,
        NotWritable = 17,
        OverdueFirmware = 19
    };

    SimDevice(SimVariables shipped, SimTimings timings, SimTftp tftp, std::string stateDir);

    // Reading through SNMP: secrets (keys, passphrases, RADIUS secrets) read as one '*' per
    // character. Returned pointers stay valid until the next call that changes the device.
    const SimVariable* Get(const SimOid& oid);
    const SimVariable* Next(const SimOid& after, SimOid& found, bool& leftV1EndPrefix);
    // The value as held, secrets included (control channel).
    const SimVariable* Peek(const SimOid& oid);

    // Writing through SNMP: Check validates every binding without changing anything;
    // Perform writes them all and runs the commands, or changes nothing and returns the
    // status of the failing binding in `index`.
    int Check(const std::vector<SimVarBind>& vbs, size_t& index) const;
    int Perform(const std::vector<SimVarBind>& vbs, size_t& index);
    // After Perform answered Pending: true once the work has ended, with the set's final
    // status and failing binding. AddFds tells the event loop what to wait for meanwhile.
    bool Poll(int& status, size_t& index);
    void AddFds(fd_set& fds, int& maxfd, long& timeoutMs);

    // Outside SNMP (control channel).
    void Poke(const SimOid& oid, const SimValue& value);
    // The pending settings become the active ones at once, without the device's pause.
    void ActivatePending() { Activate(); }
    bool ResizeTable(const SimOid& entry, size_t rows, std::string& error);
    void Reboot(int quietMs, const std::string& why);

    // Every second: counters grow, clients stay associated.
    void Tick();

    bool Quiet() const;
    int64_t QuietLeftMs() const;

    SimFaults& Faults() { return faults_; }
    std::vector<std::vector<SimVarBind>>& SetLog() { return setLog_; }
    const std::vector<std::string>& DeviceLog() const { return log_; }
    const SimVariables& Variables() const { return pending_; }
    std::string ConfigurationText() const;

    // Called when the device restarts, so the agent can count engine boots.
    std::function<void()> onReboot;

private:
    using Action = int (SimDevice::*)(const SimValue&);
    // A command on a table column: the row's instance and the value written.
    using RowAction = int (SimDevice::*)(const SimOid& row, const SimValue&);
    using CheckFn = int (SimDevice::*)(const SimValue&) const;
    using Rule = void (SimDevice::*)(const SimWrite&);
    // A check between settings: NoError, or the status and the failing binding's index.
    using Consistency = int (SimDevice::*)(const SimProposal&, size_t& index) const;
    using Ticker = void (SimDevice::*)();
    // Recomputes a variable that follows other settings, just before it is read.
    using Dynamic = void (SimDevice::*)(const SimOid&);
    struct Command {
        Action action;
        int64_t idle;  // what the variable reads after the command ran
    };

    // What each feature file registers from its Add...Feature(): commands run when a
    // variable is written, commands on a whole column, extra value checks, checks between
    // the settings a set would leave (refused whole), rules that keep related settings
    // consistent after a write, work done every second, variables recomputed when read,
    // secrets that never read back in the clear, and the tables whose rows the commands
    // create (wholeList: rows come and go with the settings, so discard, restart and
    // restore bring the list back whole).
    void AddCommand(const std::string& oidUnderEnterprise, Action action, int64_t idle);
    void AddColumnCommand(const SimOid& column, RowAction action);
    void AddCheck(const SimOid& oid, CheckFn check);
    void AddConsistency(Consistency check);
    void AddRule(Rule rule);
    void AddTicker(Ticker ticker);
    void AddDynamic(const SimOid& oid, Dynamic dynamic);
    void AddSecret(const SimOid& prefix);
    void AddTable(const SimOid& entry, bool wholeList = false);

    SimOid Resolve(const SimOid& oid) const;
    int CheckOne(const SimVarBind& vb) const;
    void RefreshDynamic(const SimOid& oid);
    const SimVariable* Masked(const SimOid& oid, const SimVariable* var);
    void AfterWrite(const std::vector<SimOid>& written, const SimVariables& before);

    // Values.
    SimValue* Value(const SimOid& oid);
    int64_t Int(const SimOid& oid) const;
    std::string Text(const SimOid& oid) const;
    void SetInt(const SimOid& oid, int64_t v);
    void SetText(const SimOid& oid, const std::string& v);
    void SetBytes(const SimOid& oid, const std::string& bytes);

    // Tables.
    std::vector<SimOid> RowIndexes(const SimOid& entry, uint32_t column) const;
    void ClearRow(const SimOid& entry, const SimOid& index);
    void ReplaceRows(const SimOid& entry, const std::vector<std::map<uint32_t, SimValue>>& rows);
    std::vector<std::map<uint32_t, SimValue>> Rows(const SimOid& entry) const;
    void CaptureTemplates();
    void ReplaceWholeLists(const SimVariables& from);

    // Configuration.
    void Activate();
    void RevertToActive();
    void SaveState() const;
    void LoadState();
    bool RestoreConfiguration(const std::string& text, std::string& error);
    void Log(const std::string& type, const std::string& message);
    std::string ClockText() const;
    void Busy(int ms);

    // System commands (SimFeatureSystem.cpp).
    void AddSystemFeature();
    int DoApply(const SimValue& v);
    int DoDiscard(const SimValue& v);
    int DoRestart(const SimValue& v);
    int DoFactoryDefault(const SimValue& v);
    int DoLanguageClear(const SimValue& v);

    // File transfers and upgrades (SimFeatureTransfer.cpp).
    void AddTransferFeature();
    int Transfer(bool put, const std::string& server, const std::string& file, const std::string& data);
    void EndTransfer(bool ok, std::string data, const std::string& error);
    int DoTftpCommand(const SimValue& v);
    int DoUpgradeCommand(const SimValue& v);

    // Status pages: log, mail, counters, clients and WDS peers (SimFeatureStatus.cpp).
    void AddStatusFeature();
    void GrowCounters();
    int DoLogUpload(const SimValue& v);
    int DoLogClear(const SimValue& v);
    void MailProviderRule(const SimWrite& w);
    int DoEthernetClear(const SimValue& v);
    int DoWlanClear(const SimValue& v);
    int DoClientRefresh(const SimValue& v);
    int DoWdsRefresh(const SimValue& v);

    // Wireless: radio and security rules, WDS slots, site survey, MAC clone
    // (SimFeatureWireless.cpp).
    void AddWirelessFeature();
    std::vector<int> BandChannels(int64_t band, int64_t mode) const;
    int WirelessConsistency(const SimProposal& p, size_t& index) const;
    int CheckClockTime(const SimValue& v) const;
    int CheckUnicast(const SimValue& v) const;
    void WirelessRules(const SimWrite& w);
    void NewRekeyPassphrase(const SimOid& phrase);
    void ChooseChannel();
    void ShowApModeStatus(const SimOid& oid);
    void ShowBaseChannel(const SimOid& oid);
    int DoRemoteApDeleteAll(const SimValue& v);
    int DoRemoteApAdd(const SimValue& v);
    int DoSurveyRefresh(const SimValue& v);
    int DoWdsSurveyRefresh(const SimValue& v);
    int DoMacCloneRefresh(const SimValue& v);

    // Wireless MAC access control: the list, its add and delete commands, the ".acl" file
    // (SimFeatureMacAcl.cpp).
    void AddMacAclFeature();
    void MacAclRules(const SimWrite& w);
    std::vector<std::string> AclEntries() const;
    int DoAclAdd(const SimValue& v);
    int DoAclDelete(const SimValue& v);
    int LoadAcl(const std::string& file);

    // Multi-SSID: the additional SSIDs' rows and switches (SimFeatureMultiSsid.cpp).
    void AddMultiSsidFeature();
    int MultiSsidConsistency(const SimProposal& p, size_t& index) const;
    void MultiSsidRules(const SimWrite& w);

    // Network services: DHCP, VLAN, QoS (SimFeatureNetwork.cpp).
    void AddNetworkFeature();
    int CheckVlanId(const SimValue& v) const;
    void NetworkRules(const SimWrite& w);
    void AssignPvids();
    int DoDhcpStaticDelete(const SimValue& v);
    int DoDynamicLeaseRefresh(const SimValue& v);
    int DoStaticLeaseRefresh(const SimValue& v);
    int DoPortListRefresh(const SimValue& v);
    int DoQosDelete(const SimValue& v);
    int DoVlanDelete(const SimOid& row, const SimValue& v);

    // Security and array services: rogue APs, schedule, AP array, ARP (SimFeatureSecurity.cpp).
    void AddSecurityFeature();
    void SecurityRules(const SimWrite& w);
    int DoRogueRefresh(const SimValue& v);
    int DoRogueValid(const SimValue& v);
    int DoRogueNeighbor(const SimValue& v);
    int DoRogueRogue(const SimValue& v);
    int DoRogueNew(const SimValue& v);
    int ClassifyRogue(const SimValue& v, int type);
    int DoScheduleAction(const SimValue& v);
    void UpdateScheduleState();
    int DoApArrayScan(const SimValue& v);
    void FillArrayMembers();
    int DoArpAction(const SimValue& v);

    // LAN addressing and the radio's advanced settings (SimFeatureLanRadio.cpp).
    void AddLanRadioFeature();
    int LanRadioConsistency(const SimProposal& p, size_t& index) const;
    void LanRules(const SimWrite& w);

    // Administration and time (SimFeatureMaintenance.cpp).
    void AddMaintenanceFeature();
    void MaintenanceRules(const SimWrite& w);
    int DoManagerDelete(const SimValue& v);
    int DoSetTime(const SimValue& v);
    int CheckClock(const SimValue& v) const;

    SimVariables shipped_;
    SimVariables pending_;
    SimVariables active_;
    std::map<SimOid, std::map<uint32_t, SimVariable>> templates_;
    std::map<SimOid, Command> commands_;
    std::vector<std::pair<SimOid, RowAction>> columnCommands_;
    std::map<SimOid, CheckFn> checks_;
    std::vector<Consistency> consistency_;
    std::vector<Rule> rules_;
    std::map<SimOid, Dynamic> dynamic_;
    std::vector<SimOid> secrets_;
    std::vector<Ticker> tickers_;
    std::vector<SimOid> tables_;
    std::vector<SimOid> wholeLists_;
    SimTimings timings_;
    SimTftp tftp_;
    std::string stateDir_;
    SimFaults faults_;
    std::vector<std::vector<SimVarBind>> setLog_;
    std::vector<std::string> log_;
    SimVariable synthetic_;  // an invented row or a masked secret, as last returned

    int64_t bootMs_ = 0;
    int64_t quietUntilMs_ = 0;
    int64_t clockBase_ = 0;     // device clock (seconds since the epoch) ...
    int64_t clockSetAtMs_ = 0;  // ... at this monotonic time
    uint32_t tick_ = 0;
    uint32_t scans_ = 0;  // site surveys so far: signals move a little from one to the next
    // A set whose answer waits: until answerAtMs and until the transfer has ended.
    struct Job {
        int64_t answerAtMs = 0;
        SimVariables before;  // restored if the transfer fails
        size_t transferIndex = 0;
        int status = NoError;
    };
    std::optional<Job> job_;
    int busyMs_ = 0;  // how long the set being performed keeps the device busy
    bool transferPut_ = false;
    std::string transferFile_;
    std::string fetched_;  // the file the last "Get" brought in, whole
    bool fetchedOk_ = false;
    bool lastTransferWasGet_ = false;
    std::string certificate_, key_, languagePack_;
    std::map<uint32_t, int64_t> mailInternal_;  // the internal mail server's values while another provider is chosen
    std::set<std::string> rogueSeen_;           // BSSIDs a rogue-AP scan has reported
};
