// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A module's side of the TFTP service (HvTFTPDaemon): the connection to its control socket,
// the announcements with the files handed over, the reports coming back, and putting a
// received upload in place. Runs on the UI thread: a socket notifier brings the service's
// messages; only an announcement waits (a few seconds at most) for its answer.
#include "HvTFTPFile.h"
#include "HvTFTPMsg.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

class HvTFTPServiceClient : public QObject {
public:
    // Whom the service must be run by for the module to hand it files.
    enum class Trust {
        System,    // started by systemd for every user: a socket that root set up
        SameUser,  // started on demand by one of this user's modules
    };

    // Connects to the control socket at path and reads the service's greeting. Null when
    // nothing trustworthy answers there; `error` is the errno (ENOENT, ECONNREFUSED, EPERM for
    // a socket or service not run as required).
    static std::unique_ptr<HvTFTPServiceClient> Connect(const std::string& path, Trust trust, int& error);

    // Starts the service program detached from this process: it outlives the module and ends
    // by itself once idle. Waits (a few seconds at most) until it listens. Returns the empty
    // text when it does, or one already runs; otherwise why not, with `error` the errno behind
    // it when one is known.
    static std::string StartService(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& logFile, int& error);

    ~HvTFTPServiceClient() override;

    // The UDP port the service serves.
    int Port() const { return port_; }
    bool IsConnected() const { return fd_ >= 0; }
    // Transfers running or waiting for the device.
    bool Busy() const;

    // Announces fileName in folder for the device at peer ("" for any; on the service shared
    // by every user only root may): mode ReadRequest hands over the file for the device to
    // fetch, WriteRequest stages an upload beside it. Replaces an earlier announcement of the
    // same name and direction. Raises HvException: -1102 when the file cannot be read, -1103
    // when no upload can be staged, -1109 when the service refuses (its reason in the text)
    // or has gone (IsConnected is false then).
    void Announce(const std::string& folder, const std::string& fileName, int mode, const std::string& peer,
                  int timeout, int retries);
    void Withdraw(const std::string& fileName, int mode);
    // Withdraws fileName and ends its running transfers: the device gets an ERROR, a staged
    // upload goes. Their ends are reported as usual (-1114, or a download's own end when its
    // last block was already out); with none running, one -1114 report with session -1.
    void Cancel(const std::string& fileName, int mode);

    // Every report of the announced transfers, and -1110 for those running when the service
    // goes away.
    std::function<void(const HvTFTPMsg& msg)> OnProgress;

private:
    struct Expected {
        int Mode = 0;
        std::string FileName;
        std::unique_ptr<HvTFTPFile> Staged;  // uploads: the file being received
        std::vector<int> Running;            // sessions reported and not yet ended
        bool Cancelled = false;              // kept only until its transfers have ended
    };

    explicit HvTFTPServiceClient(int fd);
    bool ReadGreeting();
    // Waits for the answer to id; other messages wait in pending_ for the event loop.
    bool AwaitAnswer(std::uint32_t id, std::string& refusal);
    void OnReadable();
    void Dispatch(const std::string& message);
    void DispatchPending();
    void Report(std::map<std::uint32_t, Expected>::iterator it, const std::vector<std::string>& f);
    void ReportCancelled(const std::string& fileName, int mode);
    void Store(std::uint32_t id, const std::vector<std::string>& f);
    void Lost();
    void Post(const std::string& message);

    int fd_ = -1;
    int port_ = 0;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Expected> expected_;
    std::map<std::pair<int, std::string>, std::uint32_t> ids_;
    std::vector<std::string> pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
