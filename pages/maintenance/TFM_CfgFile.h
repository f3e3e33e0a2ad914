// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools \ Configuration File: the device stores its whole configuration into a ".dcf" file on
// the PC, or fetches one from the PC, applies it and restarts. The page only moves the file.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvFileTransfer;
class HvPageTftpServer;
class HvSNMPRequest2Edits;
class TFM_Waiting;
namespace Ui {
class FM_CfgFile;
}

class TFM_CfgFile : public HvPage {
    Q_OBJECT
public:
    explicit TFM_CfgFile(QWidget* parent = nullptr);
    ~TFM_CfgFile() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Bt_BrowseClick();
    void Bt_SavBrwClick();
    void Bt_OKClick();
    void Bt_UploadClick();
    void TransferCommandDone(const HvSNMPError& e);
    void UpgradeCommandDone(const HvSNMPError& e);
    void TransferCancelled();
    bool Start(const QString& path, int mode, const char* command);
    void OpenProgress();
    void CloseProgress();

    std::unique_ptr<Ui::FM_CfgFile> ui_;
    std::unique_ptr<HvPageTftpServer> tftp_;
    HvFileTransfer* transfer_ = nullptr;
    std::unique_ptr<HvSNMPRequest2Edits> upgrade_;
    std::unique_ptr<TFM_Waiting> progress_;
    bool updating_ = false;
    bool saving_ = false;
    // An update's transfer was cancelled; its "Configsave" is still to be answered.
    bool cancelled_ = false;
    QString savedAs_;  // the file the device was told to store
};
