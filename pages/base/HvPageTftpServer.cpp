// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvPageTftpServer.h"

#include "HvException.h"
#include "HvSNMPSession.h"

#include <arpa/inet.h>
#include <netdb.h>

namespace {

// The managed device's IPv4 address, dotted. A name that does not resolve raises -1109: a
// transfer is announced for one device only, never for any host.
std::string DeviceAddress() {
    addrinfo hints{};
    // Only IPv4 UDP results are asked for, so the first result's address is a sockaddr_in; an
    // empty device address raises without a lookup.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (DefaultDevice.Address.empty() || getaddrinfo(DefaultDevice.Address.c_str(), nullptr, &hints, &found) != 0 ||
        !found)
        throw HvException("(HvTFTP) The device's address \"" + DefaultDevice.Address +
                              "\" cannot be resolved; no file transfer is offered to it.",
                          HvTFTPMsg::SocketFailed);
    char text[INET_ADDRSTRLEN] = {};
    // Only the first resolved address is used; its dotted text lives in a local buffer, so freeing
    // the list next leaves it intact.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace

HvPageTftpServer::HvPageTftpServer(QObject* page, int timeout, int retries) : transfers_(page, timeout, retries) {
    // Forwards each progress record to the handler set on this service; the destructor clears it
    // so transfers_ calls nothing through this afterwards.
    transfers_.OnProgress = [this](const HvTFTPMsg& msg) {
        if (OnProgress) OnProgress(msg);
    };
}

HvPageTftpServer::~HvPageTftpServer() { transfers_.OnProgress = nullptr; }

void HvPageTftpServer::Expect(const QString& folder, const QString& fileName, int mode) {
    // Port is copied into the shared configuration on every Expect, so a Port changed by tests
    // applies to the next announcement.
    HvTFTPTransfers::Configuration().Port = Port;
    transfers_.Expect(folder.toStdString(), fileName.toStdString(), mode, DeviceAddress());
}

void HvPageTftpServer::Withdraw(const QString& fileName, int mode) {
    transfers_.Withdraw(fileName.toStdString(), mode);
}

void HvPageTftpServer::Cancel(const QString& fileName, int mode) { transfers_.Cancel(fileName.toStdString(), mode); }
