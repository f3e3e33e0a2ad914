#include "SimTftp.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

struct Upload {
    const std::string *data;
    size_t offset = 0;
};

size_t Collect(char *ptr, size_t size, size_t n, void *user)
{
    auto *out = static_cast<std::string *>(user);
    size_t bytes = size * n;
    if (out->size() + bytes > SimTftp::MaxFileSize)
        return 0;  // aborts the transfer
    out->append(ptr, bytes);
    return bytes;
}

size_t Feed(char *ptr, size_t size, size_t n, void *user)
{
    auto *up = static_cast<Upload *>(user);
    size_t left = up->data->size() - up->offset;
    size_t bytes = std::min(left, size * n);
    std::memcpy(ptr, up->data->data() + up->offset, bytes);
    up->offset += bytes;
    return bytes;
}

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

CurlPtr Prepare(const std::string &url, int timeoutMs)
{
    CurlPtr curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return curl;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "tftp");
    curl_easy_setopt(curl.get(), CURLOPT_TFTP_NO_OPTIONS, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    return curl;
}

} // namespace

SimTftp::SimTftp(int port, int timeoutMs) : port_(port), timeoutMs_(timeoutMs) {}

std::string SimTftp::Url(const std::string &server, const std::string &file) const
{
    // The file name is one path segment on the PC's server: escape everything else.
    char *escaped = curl_easy_escape(nullptr, file.c_str(), int(file.size()));
    std::string url = "tftp://" + server + ':' + std::to_string(port_) + '/' + (escaped ? escaped : "");
    curl_free(escaped);
    return url;
}

bool SimTftp::Get(const std::string &server, const std::string &file, std::string &data, std::string &error) const
{
    CurlPtr curl = Prepare(Url(server, file), timeoutMs_);
    if (!curl) {
        error = "cannot start a TFTP client";
        return false;
    }
    std::string received;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
    CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        return false;
    }
    data = std::move(received);
    return true;
}

bool SimTftp::Put(const std::string &server, const std::string &file, const std::string &data, std::string &error) const
{
    CurlPtr curl = Prepare(Url(server, file), timeoutMs_);
    if (!curl) {
        error = "cannot start a TFTP client";
        return false;
    }
    Upload up{&data};
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, Feed);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &up);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        return false;
    }
    return true;
}
