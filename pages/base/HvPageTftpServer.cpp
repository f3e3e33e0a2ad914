#include "HvPageTftpServer.h"

#include "HvSNMPSession.h"

#include <arpa/inet.h>
#include <netdb.h>

namespace {

// The managed device's IPv4 address, dotted; empty (any device) when it has none.
std::string DeviceAddress() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(DefaultDevice.Address.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace

HvPageTftpServer::HvPageTftpServer(QObject* page, int timeout, int retries) : transfers_(page, timeout, retries) {
    transfers_.OnProgress = [this](const HvTFTPMsg& msg) {
        if (OnProgress) OnProgress(msg);
    };
}

HvPageTftpServer::~HvPageTftpServer() { transfers_.OnProgress = nullptr; }

void HvPageTftpServer::Expect(const QString& folder, const QString& fileName, int mode) {
    HvTFTPTransfers::Configuration().Port = Port;
    transfers_.Expect(folder.toStdString(), fileName.toStdString(), mode, DeviceAddress());
}

void HvPageTftpServer::Withdraw(const QString& fileName, int mode) {
    transfers_.Withdraw(fileName.toStdString(), mode);
}

void HvPageTftpServer::Cancel(const QString& fileName, int mode) { transfers_.Cancel(fileName.toStdString(), mode); }
