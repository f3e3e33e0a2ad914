// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file moved between the PC and the device by the device's own TFTP client:
//   1. the PC address on the device's network goes into the page's server edit;
//   2. the file is announced to the TFTP service (served from, or received into, its folder);
//   3. tftpServerIPAddress and tftpRemoteFileName are written (synchronously), then the
//      transfer command tftpcommand ("Get", "Put", "putacl"; asynchronously, its outcome in
//      the page's status line and then OnCommandDone).
// Progress arrives from the TFTP service as bytes and, when the size is known, percent.
// While the file moves, a Cancel button (beside ProgressLabel, and on the page's progress
// note when one shows) ends the transfer on both sides: the device gets a TFTP ERROR and
// stops, a partial upload goes, the announcement is taken back so that a retry is refused,
// and once the device has answered the transfer command the page hears OnCancelled and the
// status line says "Transfer cancelled.".
// What follows the transfer (install commands, countdowns) stays with the page.
#include <QAbstractButton>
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
    // system IP, else the address of this PC chosen for the device before (a router between
    // them). Without one, page's status line says what was looked for and found, and the user
    // may choose one of this PC's addresses, kept for the device. False when none fits and none
    // was chosen.
    static bool FindLocalTftpAddress(QLineEdit* edit, HvPage* page = nullptr);
    // The text for a device on none of this PC's networks.
    static QString OffNetworksText();

    // Starts the transfer of path (a file on the PC; "/" or "\" separate its folder).
    // mode: HvTFTPMsg::ReadRequest when the device fetches the file, WriteRequest when it
    // stores it. False when it stopped before the command: no PC address fits and none was
    // chosen (the status line says why) or the path names no folder ("The file path is
    // error.").
    bool Start(const QString& path, int mode, const char* command);

    // The outcome of the transfer command (already reported in the status line).
    std::function<void(const HvSNMPError& outcome)> OnCommandDone;
    // Bytes moved so far and percent of the file (-1 when the size is unknown).
    std::function<void(qint64 bytes, int percent)> OnProgress;
    // The TFTP side's end of the transfer, once: success or one of its errors (-1114 when
    // cancelled).
    std::function<void(const HvTFTPMsg& msg)> OnTftpEnd;
    // Shows "<bytes> bytes (<percent>%)" while the transfer runs, when set, with the time
    // still needed at the rate so far (", about <n> s left") until the file is complete.
    QPointer<QLabel> ProgressLabel;

    // Ends the running transfer on both sides. False when no transfer is moving. A download
    // whose last block is already out ends as it would have: a transfer never ends both
    // completed and cancelled.
    bool Cancel();
    bool CanCancel() const { return state_ == State::Moving; }
    // Called, in place of OnCommandDone, once a cancelled transfer has ended on both sides
    // (the device has answered the transfer command). Unset: OnCommandDone gets the answer.
    std::function<void()> OnCancelled;
    // The status line's text for a cancelled transfer (ProgressLabel is emptied).
    static const QString CancelledText;
    // The Cancel button: made beside ProgressLabel when that is set; shown while the transfer
    // can be cancelled.
    QAbstractButton* CancelButton() const { return cancelButton_; }

    HvSNMPRequest2Edits& Parameters() { return *parameters_; }
    HvSNMPRequest2Edits& Command() { return *command_; }
    const QString& FileName() const { return fileName_; }

private:
    // Moving: from Start until the TFTP side has ended. Cancelling: cancel asked, the TFTP
    // side's end not yet heard. Ending: cancelled there, the device's answer not yet heard.
    enum class State { Idle, Moving, Cancelling, Ending };

    void OnTftp(const HvTFTPMsg& msg);
    void OnCommand(const HvSNMPError& e);
    void TftpEnded(bool cancelled);
    void EndCancelled();
    // The Cancel buttons follow CanCancel.
    void ShowCancel();

    State state_ = State::Idle;
    int mode_ = 0;
    // The device's answer, held while the TFTP side's end after a cancel is not yet known.
    std::unique_ptr<HvSNMPError> answer_;
    bool errorBox_ = true;
    bool ended_ = true;  // the TFTP side's end has been heard
    QPointer<QAbstractButton> cancelButton_;

    HvPage* page_;
    HvTftpService& tftp_;
    Controls controls_;
    std::unique_ptr<HvSNMPRequest2Edits> parameters_;
    std::unique_ptr<HvSNMPRequest2Edits> command_;
    QString fileName_;
    qint64 size_ = -1;
    QElapsedTimer started_;
};
