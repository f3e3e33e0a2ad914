#include "HvPageTftpServer.h"

HvPageTftpServer::HvPageTftpServer(QObject* page, int timeout, int retries) : server_(page) {
    server_.SetTiming(timeout, retries);
    server_.SetProgressHandler(
        [this](QObject*, const HvTFTPMsg& msg, std::uint8_t&) {
            if (OnProgress) OnProgress(msg);
        },
        page);
}

HvPageTftpServer::~HvPageTftpServer() { server_.Stop(); }

void HvPageTftpServer::Expect(const QString& folder, const QString& fileName, int mode) {
    server_.Expected().Announce(fileName.toStdString(), mode);
    server_.Start(folder.toStdString(), Port);
}

void HvPageTftpServer::Withdraw(const QString& fileName, int mode) {
    server_.Expected().Withdraw(fileName.toStdString(), mode);
}
