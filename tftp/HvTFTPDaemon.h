// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TFTP service: one server on the devices' port, shared by every module on the PC. Modules
// connect to its control socket (HvTFTPControl), announce each transfer with its device's
// address and hand over the open file; the service answers only announced requests, serves
// and fills the handed files (never opening a path itself), and reports progress and results
// to the module that announced the transfer, and to no other. A completed upload is put in
// place by its module before the device hears the final ACK.
//
// Trust: the service is reached only through its control socket. When it owns that socket it
// accepts nobody but its own user; started by systemd for everyone, it keeps each
// connection's announcements apart and refuses one that would take another user's requests.
// There an announcement binds a file name to one device's address for the user who made it
// (told by the socket's peer credentials); only root may announce for any device.
#include "HvTFTPServer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>

class QSocketNotifier;

class HvTFTPDaemon : public QObject, private HvTFTPFileSource {
public:
    struct Options {
        int Port = 69;
        std::string Address = "0.0.0.0";
        int UdpSocket = -1;       // a bound socket to take over instead of binding Address:Port
        int ControlSocket = -1;   // a listening control socket to take over (systemd)...
        std::string ControlPath;  // ...or the path to listen on, owner only
        bool AnyUser = false;     // accept every local user, not only our own
        int Timeout = 1000;       // defaults for announcements, units of 10 ms
        int Retries = 3;
        std::chrono::milliseconds IdleExit{0};  // 0: never
    };
    // Caps, so that one client cannot take the service from the others.
    static constexpr int MaxClients = 256;
    static constexpr int MaxClientsPerUser = 64;
    static constexpr int MaxAnnouncementsPerClient = 64;
    static constexpr std::size_t MaxQueued = 4096;
    // What a device needs, in units of 10 ms: the longest a page waits for an answer (a
    // device writing its flash) and for a whole transfer's silence. An announcement asking
    // for more is cut to this, and told so.
    static constexpr int MaxTimeout = 6000;
    static constexpr int MaxSilence = 15000;

    explicit HvTFTPDaemon(Options options);
    ~HvTFTPDaemon() override;

    // Binds (or takes over) the UDP port, then the control socket. Raises HvException -1109
    // with the reason; nothing is left bound then.
    void Start();
    // Called once no module has been connected and no transfer has run for IdleExit.
    std::function<void()> OnIdle;
    // One line per transfer's end, for the log.
    std::function<void(const std::string& line)> OnLog;

    HvTFTPServer& Server() { return server_; }
    int Clients() const { return static_cast<int>(clients_.size()); }
    int Announcements() const;

private:
    struct Client;
    struct Announcement {
        std::uint32_t Id = 0;
        int Mode = 0;
        in_addr Peer{};
        bool AnyPeer = false;
        std::string Name;
        int Fd = -1;
        int Timeout = 0;
        int Retries = 0;
        int Upload = -1;  // session number of the upload writing into it
    };
    struct Binding {
        Client* Owner = nullptr;
        std::uint32_t Id = 0;
        std::chrono::steady_clock::time_point LastProgress{};
        std::function<void(bool)> PendingStore;
    };

    long long AnnouncedBy(const HvTFTPMsg& request) const override;
    Found Open(const HvTFTPMsg& request, int& tftpError) override;

    void ListenControl();
    void OnConnection();
    void OnClientReadable(int fd);
    void OnClientWritable(int fd);
    void HandleMessage(Client* client, const std::string& text, int fd);
    void Announce(Client* client, const std::vector<std::string>& f, int fd);
    void Withdraw(Client* client, const std::vector<std::string>& f);
    void Cancel(Client* client, const std::vector<std::string>& f);
    void Stored(Client* client, const std::vector<std::string>& f);
    void Send(Client* client, const std::string& message, bool droppable = false);
    void Drop(int fd);
    void DropLater(Client* client);
    void CloseAnnouncement(Announcement& a);
    void OnReport(const HvTFTPMsg& msg);
    void RequestStore(int session, std::int64_t size, std::function<void(bool)> done);
    Announcement* Find(const HvTFTPMsg& request, Client** owner) const;
    bool Conflicts(const Client* client, int mode, const std::string& name, bool anyPeer, in_addr peer,
                   std::uint32_t id) const;
    void CancelSession(int session);
    void CheckIdle();

    Options options_;
    HvTFTPServer server_;
    int control_ = -1;
    bool ownsControlPath_ = false;
    int lockFd_ = -1;
    std::unique_ptr<QSocketNotifier> controlNotifier_;
    std::map<int, std::unique_ptr<Client>> clients_;  // by socket
    std::map<int, Binding> bindings_;                 // by session number
    QTimer idle_;
    std::chrono::steady_clock::time_point lastBusy_;
};
