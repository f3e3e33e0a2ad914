// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command line of tarvo-sim.
#include "SimDevice.h"

#include <string>
#include <vector>

struct SimUser {
    std::string name;
    std::string authProtocol;  // MD5, SHA, SHA-224, SHA-256, SHA-384, SHA-512 (empty: noAuthNoPriv)
    std::string authPassphrase;
    std::string privProtocol;  // DES, AES, AES-192, AES-256, AES-192-C, AES-256-C (empty: authNoPriv)
    std::string privPassphrase;
};

struct SimOptions {
    std::vector<std::string> listen;
    std::string readCommunity = "rdcomm";
    std::string writeCommunity = "wrcommu";
    std::vector<SimUser> users;
    std::vector<std::string> contexts{""};
    std::string engineId;   // hex; empty: generated, kept in the state directory
    std::string stateDir;   // empty: a temporary directory removed at exit
    std::string modelFile;  // empty: the shipped model beside the program
    std::vector<std::string> loadFiles;
    std::string controlPath;
    int tftpPort = 69;
    int tftpTimeoutMs = 30000;
    SimTimings timings;
    int fleet = 0;         // --fleet N: N devices on consecutive addresses (0: one device)
    bool version = false;  // --version: print the version and end

    // Returns false with a message when the command line is wrong; `help` is set for --help.
    bool Parse(int argc, char** argv, std::string& error, bool& help);
    static std::string Usage();
    static bool ParseUser(const std::string& text, SimUser& user, std::string& error);
};
