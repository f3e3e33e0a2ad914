#pragma once
// One file moved between the PC and the device by the device's own TFTP client:
//   1. the PC address on the device's network goes into the page's server edit;
//   2. the file is announced to the TFTP service (served from, or received into, its folder);
//   3. tftpServerIPAddress and tftpRemoteFileName are written (synchronously), then the
//      transfer command tftpcommand ("Get", "Put", "putacl"; asynchronously, its outcome in
//      the page's status line and then OnCommandDone).
// Progress arrives from the TFTP service as bytes and, when the size is known, percent.
// What follows the transfer (install commands, countdowns) stays with the page.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class HvPage;
class HvSNMPRequest2Edits;
class HvTftpService;
class QComboBox;
class QLabel;
class QLineEdit;
struct HvSNMPError;
struct HvTFTPMsg;

class HvFileTransfer : public QObject {
    Q_OBJECT
public:
    // The page's hidden controls for the transfer variables.
    struct Controls {
        QLineEdit* server;      // Ed_TfpSrv
        QLineEdit* remoteFile;  // Ed_RemoteFile
        QComboBox* command;     // CB_TfpCom
    };

    HvFileTransfer(HvPage* page, HvTftpService& tftp, const Controls& controls);
    ~HvFileTransfer() override;

    // Writes the PC address on the device's network into edit (which the caller has cleared):
    // the first interface whose network equals the device's (the main window's LAN address and
    // mask), else the first address of the PC-address discovery in the /24 of the device's
    // system IP. False when none fits.
    static bool FindLocalTftpAddress(QLineEdit* edit);

    // Starts the transfer of path (a file on the PC; "/" or "\" separate its folder).
    // mode: HvTFTPMsg::ReadRequest when the device fetches the file, WriteRequest when it
    // stores it. False when it stopped before the command: no PC address fits (nothing is
    // said) or the path names no folder ("The file path is error.").
    bool Start(const QString& path, int mode, const char* command);

    // The outcome of the transfer command (already reported in the status line).
    std::function<void(const HvSNMPError& outcome)> OnCommandDone;
    // Bytes moved so far and percent of the file (-1 when the size is unknown).
    std::function<void(qint64 bytes, int percent)> OnProgress;
    // The TFTP side's end of the transfer: success or one of its errors.
    std::function<void(const HvTFTPMsg& msg)> OnTftpEnd;
    // Shows "<bytes> bytes (<percent>%)" while the transfer runs, when set, with the time
    // still needed at the rate so far (", about <n> s left") until the file is complete.
    QPointer<QLabel> ProgressLabel;

    HvSNMPRequest2Edits& Parameters() { return *parameters_; }
    HvSNMPRequest2Edits& Command() { return *command_; }
    const QString& FileName() const { return fileName_; }

private:
    void OnTftp(const HvTFTPMsg& msg);

    HvPage* page_;
    HvTftpService& tftp_;
    Controls controls_;
    std::unique_ptr<HvSNMPRequest2Edits> parameters_;
    std::unique_ptr<HvSNMPRequest2Edits> command_;
    QString fileName_;
    qint64 size_ = -1;
    QElapsedTimer started_;
};
