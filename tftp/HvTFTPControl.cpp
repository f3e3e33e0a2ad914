// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPControl.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Room for a few descriptors, so that a message carrying too many is seen and all are closed.
constexpr int kMaxFds = 4;
}  // namespace

// Always yields at least one field. An empty message gives one empty field, "a\t\tb" gives "a",
// "", "b", and a trailing tab gives a trailing empty field.
std::vector<std::string> HvTFTPControl::Split(std::string_view message) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = message.find('\t', start);
        fields.emplace_back(
            message.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Inverse of Split only for fields without tabs. Text from outside passes through Field, which
// turns tabs into '?'.
std::string HvTFTPControl::Join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += fields[i];
    }
    return out;
}

std::string HvTFTPControl::Field(std::string_view text) {
    // The text is cut to 255 bytes first. Then every byte below 0x20 (tab and newline included)
    // and DEL becomes '?', so the result can split neither a field nor a message.
    std::string out(text.substr(0, 255));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

bool HvTFTPControl::Number(const std::string& text, long long low, long long high, long long& out) {
    // Longer than 19 characters is refused outright. Within that, from_chars reports an
    // out-of-range value as an error and must consume every character, so "12x", " 12" and "+12"
    // all fail.
    if (text.empty() || text.size() > 19) return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

HvTFTPControl::Sent HvTFTPControl::Send(int socket, const std::string& message, int fd) {
    iovec iov{const_cast<char*>(message.data()), message.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Room for exactly one descriptor, attached only when fd is given, so a plain message carries
    // no control data.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t n;
    // Retried only when a signal interrupts. MSG_DONTWAIT keeps a full socket from blocking, and
    // MSG_NOSIGNAL turns a gone peer into an error (Failed) instead of SIGPIPE.
    do
        n = sendmsg(socket, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // A sequenced-packet message goes whole or not at all, so any count other than the full size
    // counts as Failed.
    if (n == static_cast<ssize_t>(message.size())) return Sent::Yes;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Sent::WouldBlock : Sent::Failed;
}

HvTFTPControl::Received::Received(Received&& other) noexcept
    : Text(std::move(other.Text)),
      Fds(std::move(other.Fds)),
      Nothing(other.Nothing),
      Closed(other.Closed),
      Truncated(other.Truncated) {
    // Emptied so that the source's destructor closes nothing the new object now holds.
    other.Fds.clear();
}

HvTFTPControl::Received::~Received() {
    for (int fd : Fds)
        close(fd);
}

int HvTFTPControl::Received::Take() {
    // With zero or several descriptors none is handed out; they stay listed and close with the
    // message.
    if (Fds.size() != 1) return -1;
    int fd = Fds.front();
    Fds.clear();
    return fd;
}

HvTFTPControl::Received HvTFTPControl::Receive(int socket) {
    Received r;
    // One byte beyond MaxMessage, so a message that does not fit shows itself: 1025 bytes read
    // marks it Truncated.
    char buffer[MaxMessage + 1];
    iovec iov{buffer, sizeof buffer};
    // More than kMaxFds descriptors in one message sets MSG_CTRUNC.
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxFds * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = recvmsg(socket, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            r.Nothing = true;
        else
            r.Closed = true;
        return r;
    }
    // Descriptors are collected before the closed and truncation checks, so in every outcome below
    // they belong to r and close with it unless taken.
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            r.Fds.push_back(fd);
        }
    }
    // A sequenced-packet peer that has gone reads as an empty message.
    if (n == 0) {
        r.Closed = true;
        return r;
    }
    r.Truncated = (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || static_cast<std::size_t>(n) > MaxMessage;
    if (!r.Truncated) r.Text.assign(buffer, static_cast<std::size_t>(n));
    return r;
}

bool HvTFTPControl::PeerUid(int socket, uid_t& uid, pid_t* pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the peer's credentials as they were when it connected.
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    uid = cred.uid;
    if (pid) *pid = cred.pid;
    return true;
}
