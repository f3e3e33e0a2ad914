// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ DHCP Server: the access point's DHCP server switch, its dynamic address pool,
// the static reservations (edited one at a time in a fixed set of device rows) and the
// leases handed out, refreshed on request.
#include "HvPage.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvTriggeredList;
class HvVisibleList;
class New_req2Edit;
class QLineEdit;
namespace Ui {
class FM_DHCP;
}

class TFM_DHCP : public HvPage {
    Q_OBJECT
public:
    explicit TFM_DHCP(QWidget* parent = nullptr);
    ~TFM_DHCP() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    // A host or domain name of letters, digits, "@", ".", "_" and "-" (the empty name too).
    static bool IsValidDhcpName(const QString& name);
    // A lease's remaining time as the binding shows timeticks ("1 day 2:03:04.00") in words
    // ("1 day 2 h 03 min"), with its hundredths of a second for sorting (-1 when unreadable).
    static QString LeaseText(const QString& ticks, qint64* hundredths = nullptr);

    // Closing is refused while the reservations are being read.
    void reject() override;

private:
    void FormCreate();
    void ApplyEnableRules();
    bool WirelessClient() const;
    void PoolEndToCount();
    bool PoolCountToEnd();
    void EmptyZeroAddresses(std::initializer_list<QLineEdit*> edits);
    bool PrepareNewReservation();
    void SetStaticEditsEnabled(bool enabled);
    bool ConfirmPoolInLan();
    bool ConfirmReservationInLan(const QString& ip);

    void Bt_ApplyClick();
    void Btn_AddClick();
    void Btn_DelClick();
    void Btn_ReserveClick();
    void CB_Fuction1Change();
    void CB_Fuction2Change();
    void PageControl1Change();
    void User_ListViewSelect();
    void StaticTableWritten(const HvSNMPError& outcome);
    void StaticTableRead(const HvSNMPError& outcome);

    std::unique_ptr<Ui::FM_DHCP> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> apMode_, lan_, pool_, server_, staticSwitch_, domainStatus_, table_, delete_,
        dynamicRefresh_, staticRefresh_;
    std::unique_ptr<New_req2Edit> dynamicList_, staticList_;
    std::unique_ptr<HvVisibleList> reservations_, dynamicLeases_, staticLeases_;
    HvTableEditor* editor_ = nullptr;
    HvTriggeredList* dynamicRefreshList_ = nullptr;
    HvTriggeredList* staticRefreshList_ = nullptr;
    bool readPending_ = true;         // until the reservations have been read
    bool reservationChosen_ = false;  // a reservation of the list is being edited
    bool switchingTab_ = false;       // the page, not the user, shows another tab
    QString afterRead_;               // the outcome of a write, shown once the table is read back
};
