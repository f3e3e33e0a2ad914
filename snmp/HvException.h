// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failures of the framework itself travel as exceptions that carry the message text and the
// negative framework code; callers show Text() (status bar, message box) and may test Code().
#include <stdexcept>
#include <string>

class HvException : public std::runtime_error {
public:
    HvException(std::string text, int code) : std::runtime_error(text), text_(std::move(text)), code_(code) {}
    const std::string& Text() const noexcept { return text_; }
    int Code() const noexcept { return code_; }

private:
    std::string text_;
    int code_;
};
