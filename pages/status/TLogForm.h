// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ View Log: the device's system log. The device cannot return it over SNMP, so the
// page tells it the PC's address and a file name and asks it to upload the log by TFTP to the
// module's file-transfer service, then shows the lines it received as time, type and message.
// Clear empties the device's log. The page cannot close while a fetch runs; Cancel ends it.
#include "HvPage.h"
#include "HvSystemLog.h"

#include <QTimer>

#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
struct HvTFTPMsg;
class HvSNMPRequest2Edits;
class HvTftpService;
namespace Ui {
class LogForm;
}

class TLogForm : public HvPage {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* parent = nullptr);
    ~TLogForm() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

    // The file the device uploads, in the log folder.
    static inline const QString kLogFileName = QStringLiteral("LogFile.RD");

    bool Closable() const { return closable_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void GetBtnClick();
    void Bt_CancelGetClick();
    void Clear_BtnClick();
    void CloseBtnClick();
    void Btn_SaveAsClick();

    void TargetSet(const HvSNMPError& e);
    void CommandSet(const HvSNMPError& e);
    void OnTftp(const HvTFTPMsg& msg);
    // Reads the file received in this fetch and shows it; "Get OK." or "Get fail.".
    void LoadLog();
    void EndFetch();
    // The rows of the kept lines that pass the type filter and the search text.
    void ShowRows();
    void FillTypeFilter();

    std::unique_ptr<Ui::LogForm> ui_;
    std::unique_ptr<HvTftpService> tftp_;
    std::unique_ptr<HvSNMPRequest2Edits> target_;
    std::unique_ptr<HvSNMPRequest2Edits> command_;
    std::unique_ptr<HvSNMPRequest2Edits> clear_;
    QString logFilePath_;
    bool closable_ = false;
    // The upload of this fetch, as the TFTP service reports it.
    enum class Upload { None, Running, Received, Failed } upload_ = Upload::None;
    bool commandAnswered_ = false;
    bool cancelled_ = false;
    std::vector<HvLogLine> lines_;
    QTimer searchDelay_;
};
