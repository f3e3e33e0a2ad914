// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPPacket.h"

#include <algorithm>

namespace {

// The zero-terminated text starting at `from`, and where the next one starts.
std::optional<std::pair<std::string, std::size_t>> ReadText(std::span<const std::uint8_t> d, std::size_t from) {
    // A start equal to the size gives an empty search, which fails below; a start beyond it would
    // put begin() + from out of range.
    if (from > d.size()) return std::nullopt;
    auto end = std::find(d.begin() + from, d.end(), std::uint8_t{0});
    // A text without a zero terminator is refused rather than being taken to the end of the
    // datagram.
    if (end == d.end()) return std::nullopt;
    std::size_t stop = static_cast<std::size_t>(end - d.begin());
    // Example: bytes 0 1 'a' 0 'o' 'c' 't' 'e' 't' 0 give name "a" with the next text at 4, then
    // mode "octet" with next 10.
    return std::pair{std::string(reinterpret_cast<const char*>(d.data()) + from, stop - from), stop + 1};
}

}  // namespace

std::optional<HvTFTPRequest> HvTFTPPacket::ParseRequest(std::span<const std::uint8_t> d) {
    int op = Opcode(d);
    // Opcode gives 0 for a datagram under 4 bytes, so a short datagram is refused here as well.
    if (op != RRQ && op != WRQ) return std::nullopt;
    auto name = ReadText(d, 2);
    if (!name) return std::nullopt;
    auto mode = ReadText(d, name->second);
    if (!mode) return std::nullopt;
    // Bytes after the mode's terminator are not examined.
    return HvTFTPRequest{op, std::move(name->first), std::move(mode->first)};
}

// Example: bytes 0x00 0x04 give 4, an ACK.
int HvTFTPPacket::Opcode(std::span<const std::uint8_t> d) { return d.size() < HeaderSize ? 0 : (d[0] << 8) | d[1]; }

std::uint16_t HvTFTPPacket::Field(std::span<const std::uint8_t> d) {
    return d.size() < HeaderSize ? 0 : static_cast<std::uint16_t>((d[2] << 8) | d[3]);
}

std::span<const std::uint8_t> HvTFTPPacket::Payload(std::span<const std::uint8_t> d) {
    // A 4-byte DATA packet has an empty payload: a final block of zero bytes.
    return d.size() < HeaderSize ? std::span<const std::uint8_t>{} : d.subspan(HeaderSize);
}

std::size_t HvTFTPPacket::WriteHeader(std::uint8_t* out, int opcode, std::uint16_t field) {
    out[0] = static_cast<std::uint8_t>(opcode >> 8);
    out[1] = static_cast<std::uint8_t>(opcode);
    out[2] = static_cast<std::uint8_t>(field >> 8);
    out[3] = static_cast<std::uint8_t>(field);
    return HeaderSize;
}

const char* HvTFTPPacket::ErrorText(int tftpError) {
    switch (tftpError) {
    case ErrFileNotFound:
        return "File not found";
    case ErrAccessViolation:
        return "Access violation";
    case ErrDiskFull:
        return "Disk full or allocation exceeded";
    case ErrIllegalOperation:
        return "Illegal TFTP operation";
    case ErrUnknownTransferId:
        return "Unknown transfer ID";
    case ErrFileExists:
        return "File already exists";
    case ErrNoSuchUser:
        return "No such user";
    default:
        return "Not defined";
    }
}

std::size_t HvTFTPPacket::WriteError(std::uint8_t* out, int tftpError, std::string_view text) {
    // Clients show the text to their user, so every ERROR says what went wrong.
    if (text.empty()) text = ErrorText(tftpError);
    // The buffer must hold 4 + 127 + 1 = 132 bytes. Example: "File not found" (14 bytes) gives a
    // 19-byte packet, counting the trailing zero.
    text = text.substr(0, MaxErrorText);
    WriteHeader(out, ERROR, static_cast<std::uint16_t>(tftpError));
    std::copy(text.begin(), text.end(), out + HeaderSize);
    out[HeaderSize + text.size()] = 0;
    return HeaderSize + text.size() + 1;
}
