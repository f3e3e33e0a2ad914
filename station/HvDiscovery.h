// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the SNMP agents, and among them the Tarvos, at many addresses at once: requests go
// out through one socket per address family (never one per address), at most Window of
// them in flight and at most Rate packets a second, each address trying the credential
// profiles in order. Every answering agent is read once. Answers are taken only from the
// address and port asked, for a request in flight, with the version and community sent;
// texts are cut to MaxText bytes. Runs on the event loop: a timer and the sockets' signals.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include "HvScanCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QUdpSocket;

struct HvScanProfile {
    int Version = 1;  // 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3
    std::string Community;
    HvScanUser User;        // SNMPv3
    QString Label() const;  // "v2c community #1", "v3 user NAME": names the profile without its secret
    int Index = 0;          // position among the profiles, from 1
};

struct HvScanSettings {
    quint16 Port = 161;
    int Window = 256;        // requests in flight
    int Rate = 500;          // packets a second
    int TimeoutMs = 1000;    // one try
    int Retries = 1;         // tries after the first, per profile
    bool AllAgents = false;  // also agents that are not Tarvos
};

struct HvFoundAgent {
    QHostAddress Address;
    int Profile = 0;  // index into the profiles
    bool Tarvo = false;
    QString ObjectId;
    QByteArray Name, Description, Location, Firmware;
    QByteArray Mac;      // 6 bytes, or empty when the agent did not give one
    quint32 UpTime = 0;  // hundredths of a second
    // The wireless lamps' modes: 1 blinking, 0 off, -1 not given.
    int Lamp24Mode = -1, Lamp5Mode = -1;
    // The product name from the description ("AP-3690" of "Tarvo AP-3690 ..."): the private
    // MIB has no model variable.
    QByteArray Model() const;
};

class HvDiscovery : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxText = 255;
    static inline const QString TarvoRoot = QStringLiteral("1.3.6.1.4.1.171.10.37.35");

    explicit HvDiscovery(QObject* parent = nullptr);
    ~HvDiscovery() override;

    // Starts; false with `error` when the settings or profiles are unusable (nothing sent).
    bool Start(const std::vector<QHostAddress>& addresses, const std::vector<HvScanProfile>& profiles,
               const HvScanSettings& settings, QString& error);
    // Stops at once; what was found stays, with the answers already received.
    void Cancel();
    bool Running() const { return running_; }

    // In address order.
    std::vector<HvFoundAgent> Found() const;
    // Addresses that found no profile and whose agent refused an SNMPv3 user (unknown
    // user, wrong password): wrong credentials rather than silence.
    std::vector<QHostAddress> Refused() const;
    int Done() const { return done_; }
    int Total() const { return int(targets_.size()); }
    qint64 PacketsSent() const { return sent_; }
    int SocketCount() const;
    // Datagrams that were no answer to a request in flight (other senders, unknown or
    // repeated request IDs, malformed messages).
    qint64 Ignored() const { return ignored_; }

signals:
    void Progress(int done, int total, int found);
    void Finished();

private:
    struct Target {
        QHostAddress address;
        int profile = 0;
        int step = 0;  // a Step
        int tries = 0;
        bool inFlight = false;
        bool done = false;
        bool refused = false;
        std::int32_t requestId = 0;
        qint64 deadline = 0;
        HvFoundAgent found;
        std::string engineId;  // SNMPv3: as the agent's engine answered the probe
        quint32 boots = 0, engineTime = 0;
    };
    enum Step {
        ReadAll,     // the system group and the private variables
        ReadSystem,  // the system group alone (an SNMPv1 agent without the private MIB)
        Probe,       // SNMPv3 engine discovery
    };
    int FirstStep(const Target& t) const;
    bool ProbeAnswer(const QHostAddress& from, quint16 port, const QByteArray& datagram);
    void Accept(size_t index, const HvScanMessage& m);
    void Forget(size_t index);

    void Pump();
    void Send(size_t index);
    void Expire(qint64 now);
    void NextProfile(size_t index);
    void Finish(size_t index, bool found);
    void Read(QUdpSocket* socket);
    void Answer(const QHostAddress& from, quint16 port, const QByteArray& datagram);
    std::vector<std::string> Oids(const Target& t) const;
    QUdpSocket* SocketFor(const QHostAddress& address);

    std::vector<Target> targets_;
    std::vector<HvScanProfile> profiles_;
    HvScanSettings settings_;
    std::unordered_map<std::int32_t, size_t> requests_;  // request ID -> target, while it may be answered
    std::vector<size_t> inFlight_;
    std::vector<size_t> ready_;  // targets to send again (a retry, the next profile or step)
    size_t next_ = 0;            // the first target never sent to
    std::int32_t nextId_ = 0;
    double tokens_ = 0;
    qint64 lastRefill_ = 0;
    QElapsedTimer clock_;
    QTimer timer_;
    std::unique_ptr<QUdpSocket> v4_, v6_;
    bool running_ = false;
    int done_ = 0, found_ = 0;
    qint64 sent_ = 0, ignored_ = 0;
};
