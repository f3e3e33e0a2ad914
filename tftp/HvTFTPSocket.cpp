// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

// Close runs here as well, so a destroyed socket leaves no descriptor open and no live notifier
// behind.
HvTFTPSocket::~HvTFTPSocket() { Close(); }

// inet_pton returns 1 only for a valid dotted IPv4 address; 0 (malformed text) and -1 both give
// false.
bool HvTFTPSocket::ParseAddress(const std::string& text, in_addr& out) {
    return inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string HvTFTPSocket::AddressText(const sockaddr_in& address) {
    // Zero-filled so that, should inet_ntop fail, the result is an empty string rather than stray
    // bytes.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

bool HvTFTPSocket::Open(const std::string& address, std::uint16_t port, std::function<void()> onReadable) {
    // Closing first means a second Open replaces the earlier socket and notifier instead of
    // leaking them.
    Close();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    error_ = 0;
    if (!ParseAddress(address, local.sin_addr)) {
        // EAFNOSUPPORT marks text that is no IPv4 address, the value LastError promises for that
        // case.
        error_ = EAFNOSUPPORT;
        return false;
    }
    // Non-blocking, so Receive returns -1 (EAGAIN) once the queue is empty and never stalls the
    // event loop; close-on-exec keeps the descriptor out of programs this process starts.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // errno is saved before Close, because the close call inside it may overwrite errno.
        error_ = errno;
        Close();
        return false;
    }
    // The notifier exists only once the socket is bound, so onReadable never fires for a
    // half-set-up socket.
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, std::move(onReadable));
    return true;
}

bool HvTFTPSocket::Adopt(int fd, std::function<void()> onReadable) {
    Close();
    error_ = 0;
    int type = 0;
    socklen_t len = sizeof type;
    sockaddr_in local{};
    socklen_t addrLen = sizeof local;
    // Ownership of fd passes in on every path: any check that fails closes it, so the caller must
    // not use it after a false return.
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_DGRAM ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &addrLen) != 0 || local.sin_family != AF_INET) {
        error_ = EAFNOSUPPORT;
        close(fd);
        return false;
    }
    // A handed-over socket may still be blocking, so the flags are forced here as Open's socket
    // call would have set them.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, std::move(onReadable));
    return true;
}

std::string HvTFTPSocket::Address() const {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
    return AddressText(local);
}

void HvTFTPSocket::DropCapabilities() {
    // Capability version 3 takes two data words; all zeros empties the effective, permitted and
    // inheritable sets of the calling thread (pid 0).
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    syscall(SYS_capset, &header, data);
}

void HvTFTPSocket::Close() {
    if (notifier_) {
        // The notifier may be the one whose signal is running right now.
        notifier_->setEnabled(false);
        // The activated signal may be running this very notifier, so ownership goes to the event
        // loop, and it is deleted only after that signal returns.
        notifier_.release()->deleteLater();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

std::uint16_t HvTFTPSocket::Port() const {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // 0 when closed or getsockname fails; otherwise the bound port, converted from network order,
    // which tells the ephemeral port chosen for port 0.
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
    return ntohs(local.sin_port);
}

ssize_t HvTFTPSocket::Receive(std::uint8_t* out, std::size_t capacity, sockaddr_in& from) {
    if (fd_ < 0) return -1;
    socklen_t len = sizeof from;
    ssize_t n;
    // Retried on EINTR only; with the non-blocking socket an empty queue ends the loop at once
    // with -1.
    do
        n = recvfrom(fd_, out, capacity, 0, reinterpret_cast<sockaddr*>(&from), &len);
    while (n < 0 && errno == EINTR);
    return n;
}

bool HvTFTPSocket::Send(const std::uint8_t* data, std::size_t n, const sockaddr_in& to) {
    if (fd_ < 0) return false;
    ssize_t w;
    do
        w = sendto(fd_, data, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    while (w < 0 && errno == EINTR);
    if (w >= 0) return true;
    // A full queue or no buffers counts as sent, because the datagram is treated as lost on the
    // way and retransmission recovers it; any other errno is a real failure.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS;
}
