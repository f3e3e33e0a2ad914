// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools \ Firmware & SSL: the device fetches a firmware image, a language pack, an SSL
// certificate or the key that goes with it from the PC and installs it; after an image it
// restarts.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvFileTransfer;
class HvPageTftpServer;
class HvSNMPRequest2Edits;
class QAbstractButton;
class QLineEdit;
class TFM_Waiting;
namespace Ui {
class FM_Firmware;
}

class TFM_Firmware : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Firmware(QWidget* parent = nullptr);
    ~TFM_Firmware() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    // The largest file the device's TFTP client can fetch: 65535 blocks of 512 bytes.
    static constexpr qint64 kMaxFileSize = 65535LL * 512;

    // What is known about a file before it is sent: name, size, modification time, and the
    // kind and version its header names.
    static QString DescribeFile(const QString& path);

private:
    enum Kind { Firmware = 1, Certificate = 2, Key = 3, Language = 4 };

    void FormCreate();
    void Browse(QLineEdit* edit, const QString& filter, bool alsoRemote);
    void Upload(Kind kind);
    bool PathPasses(Kind kind, QLineEdit* edit);
    void TransferCommandDone(const HvSNMPError& e);
    void UpgradeCommandDone(const HvSNMPError& e);
    void EnableKey(bool enabled);
    // The status line after the device refused an installed file: the file, what to check,
    // and the device's own text.
    static QString RefusalText(Kind kind, const QString& path, const HvSNMPError& e);
    QAbstractButton* ButtonOf(Kind kind) const;
    QLineEdit* EditOf(Kind kind) const;

    std::unique_ptr<Ui::FM_Firmware> ui_;
    std::unique_ptr<HvPageTftpServer> tftp_;
    HvFileTransfer* transfer_ = nullptr;
    std::unique_ptr<HvSNMPRequest2Edits> upgrade_;
    std::unique_ptr<TFM_Waiting> progress_;
    Kind kind_ = Firmware;
    bool upgrading_ = false;
};
