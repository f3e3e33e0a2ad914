// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimTftp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

size_t Collect(char* ptr, size_t size, size_t n, void* user);
size_t Feed(char* ptr, size_t size, size_t n, void* user);

}  // namespace

// Owns the curl handles of one transfer. Its address is given to curl as callback data, so it
// lives on the heap and keeps that address when transfer_ takes over the unique_ptr.
struct SimTftp::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string data;  // what is sent, or what came in
    size_t offset = 0;

    // The easy handle is detached from the multi handle before either is freed. This also runs for
    // a half-built Transfer when Start returns early.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

namespace {

size_t Collect(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<SimTftp::Transfer*>(user);
    size_t bytes = size * n;
    // Returning fewer bytes than curl offered makes curl abort the download with a write error.
    // The cap is 64 << 20 = 67108864 bytes.
    if (t->data.size() + bytes > SimTftp::MaxFileSize) return 0;  // aborts the transfer
    t->data.append(ptr, bytes);
    return bytes;
}

size_t Feed(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<SimTftp::Transfer*>(user);
    // Copies, from the current offset, no more than curl's buffer can hold. Returning 0 once the
    // offset reaches the end tells curl the upload is complete.
    size_t bytes = std::min(t->data.size() - t->offset, size * n);
    std::memcpy(ptr, t->data.data() + t->offset, bytes);
    t->offset += bytes;
    return bytes;
}

}  // namespace

SimTftp::SimTftp(int port, int timeoutMs) : port_(port), timeoutMs_(timeoutMs) {}
SimTftp::SimTftp(SimTftp&&) noexcept = default;
SimTftp::~SimTftp() = default;

std::string SimTftp::Url(const std::string& server, const std::string& file) const {
    // The file name is one path segment on the PC's server: escape everything else.
    char* escaped = curl_easy_escape(nullptr, file.c_str(), int(file.size()));
    // curl_easy_escape turns a name like "a b/c" into "a%20b%2Fc". A null result leaves the path
    // empty.
    std::string url = "tftp://" + server + ':' + std::to_string(port_) + '/' + (escaped ? escaped : "");
    curl_free(escaped);
    return url;
}

bool SimTftp::Start(bool put, const std::string& server, const std::string& file, std::string data,
                    std::string& error) {
    // Only one transfer can run at a time. The caller must let Poll report the end, or call
    // Cancel, before starting another.
    if (transfer_) {
        error = "a transfer is already running";
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    // On these early returns t is destroyed, which frees whichever handle was created.
    if (!t->multi || !t->easy) {
        error = "cannot start a TFTP client";
        return false;
    }
    CURL* c = t->easy;
    std::string url = Url(server, file);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "tftp");
    curl_easy_setopt(c, CURLOPT_TFTP_NO_OPTIONS, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs_));
    // Stops curl from using signals for its timeouts; main installs its own SIGINT and SIGTERM
    // handlers.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (put) {
        t->data = std::move(data);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, Feed);
        curl_easy_setopt(c, CURLOPT_READDATA, t.get());
        // The upload size is known in advance. The data moves into the Transfer, so Feed reads
        // from memory the Transfer owns.
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(t->data.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, t.get());
    }
    if (curl_multi_add_handle(t->multi, c) != CURLM_OK) {
        error = "cannot start a TFTP client";
        return false;
    }
    transfer_ = std::move(t);
    return true;
}

bool SimTftp::Running() const { return transfer_ != nullptr; }

void SimTftp::Cancel() { transfer_.reset(); }

// Only curl's read interest is merged into the caller's set. Its write and error sets go into
// locals and are not passed on. A highest of -1 leaves maxfd unchanged.
void SimTftp::AddFds(fd_set& fds, int& maxfd, long& timeoutMs) {
    if (!transfer_) return;
    fd_set writes, errors;
    FD_ZERO(&writes);
    FD_ZERO(&errors);
    int highest = -1;
    curl_multi_fdset(transfer_->multi, &fds, &writes, &errors, &highest);
    maxfd = std::max(maxfd, highest + 1);
    long wanted = -1;
    curl_multi_timeout(transfer_->multi, &wanted);
    // Without a socket yet curl asks to be called again soon.
    if (highest < 0 && (wanted < 0 || wanted > 20)) wanted = 20;
    if (wanted >= 0) timeoutMs = std::min(timeoutMs, wanted);
}

bool SimTftp::Poll(bool& ok, std::string& data, std::string& error) {
    if (!transfer_) return false;
    int running = 0;
    curl_multi_perform(transfer_->multi, &running);
    int queued = 0;
    CURLMsg* msg = curl_multi_info_read(transfer_->multi, &queued);
    // Reads one message per call. While the transfer is still running this returns false and keeps
    // all state.
    if (!msg || msg->msg != CURLMSG_DONE) return false;
    CURLcode rc = msg->data.result;
    ok = rc == CURLE_OK;
    error = ok ? std::string() : curl_easy_strerror(rc);
    // For a read this is the received file, and for a write it is the data that was sent. After
    // the reset, Running() is false and a new Start is allowed.
    data = std::move(transfer_->data);
    transfer_.reset();
    return true;
}
