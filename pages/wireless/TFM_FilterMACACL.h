// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Wireless MAC ACL: what the device's MAC list does (accept, reject, off), adding
// and deleting addresses, typed or taken from the associated stations, and the whole list
// moved between the PC and the device as an ".acl" file over TFTP, or as plain text.
#include "HvPage.h"

#include <QStringList>

#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvFileTransfer;
class HvPageTftpServer;
class HvSNMPRequest2Edits;
class New_req2Edit;
class TFM_Waiting;
namespace Ui {
class FM_FilterMACACL;
}

class TFM_FilterMACACL : public HvPage {
    Q_OBJECT
public:
    explicit TFM_FilterMACACL(QWidget* parent = nullptr);
    ~TFM_FilterMACACL() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void StartTftp();
    void RefreshReply(const HvSNMPError& e);
    void ClientListFill(const HvSNMPError& e);
    void LV_ClientUserClick();
    void CB_AccessControlChange();
    void Btn_AddClick();
    void Bt_AddClick();
    void Bt_DelClick();
    void AfterChange(const HvSNMPError& e);
    void ListDone(const HvSNMPError& e);
    void Bt_ApplyClick();
    void Btn_BrowseClick();
    void Btn_UploadClick();
    void Btn_DownloadClick();
    void TransferCommandReply(const HvSNMPError& e);
    void UpgradeCommandReply(const HvSNMPError& e);
    void ReadLists();
    void SetListReady(bool ready);
    bool StartTransfer(const QString& path, int mode, const char* command);
    void TransferCancelled();

    // Beyond the device's own transfer: the list as plain text, and the stations associated now.
    void Btn_ImportClick();
    void Btn_ExportClick();
    void Btn_AddClientsClick();
    bool CheckAclFile(const QString& path);
    QStringList ListedMacs() const;
    void AddAddresses(const QStringList& macs);

    std::unique_ptr<Ui::FM_FilterMACACL> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> zone_, mode_, access_, band_, clients_, refresh_;
    std::unique_ptr<HvSNMPRequest2Edits> add_, clientAdd_, delete_, fullList_, upgrade_, import_;
    std::unique_ptr<New_req2Edit> visibleList_;
    std::unique_ptr<HvPageTftpServer> tftp_;
    HvFileTransfer* transfer_ = nullptr;
    std::unique_ptr<TFM_Waiting> progress_;
    bool listReady_ = false;
    bool updating_ = false;
    bool saving_ = false;
    // An upload's transfer was cancelled; its "getacl" is still to be answered.
    bool cancelled_ = false;
    QString note_;  // shown once the list read after an import or a choice of clients is done
};
