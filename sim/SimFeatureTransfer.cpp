// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimFiles.h"
#include "SimLog.h"

using namespace SimIds;

// Starts TFTP gets and puts for the tftp and upgrade commands, then acts on what was fetched.
// Transfer starts a transfer and resets the fetched state. EndTransfer, given the outcome, keeps a
// successful get's data in fetched_ and sets fetchedOk_. The upgrade command installs, restores or
// loads from that data, so a get has to finish before its upgrade command can act. A failed or
// unfinished get leaves fetchedOk_ false, and the upgrade command refuses it.
void SimDevice::AddTransferFeature() {
    AddCommand("4.3.2.4.0", &SimDevice::DoTftpCommand, 4);
    AddCommand("4.3.2.5.0", &SimDevice::DoUpgradeCommand, 6);
}

int SimDevice::Transfer(bool put, const std::string& server, const std::string& file, const std::string& data) {
    std::string error;
    SimLog(std::string("TFTP ") + (put ? "write of " : "read of ") + '"' + file + "\" with " + server);
    if (!tftp_.Start(put, server, file, data, error)) {
        SimLog("TFTP transfer failed: " + error);
        // The error text is matched exactly: only a transfer already running gives
        // ResourceUnavailable, and any other start failure gives GenErr.
        return error == "a transfer is already running" ? ResourceUnavailable : GenErr;
    }
    transferPut_ = put;
    transferFile_ = file;
    // A command that follows this transfer must never act on an older file.
    lastTransferWasGet_ = !put;
    // A put clears the data as well, so an upgrade command after a put finds nothing fetched.
    fetchedOk_ = false;
    fetched_.clear();
    return NoError;
}

void SimDevice::EndTransfer(bool ok, std::string data, const std::string& error) {
    if (!ok) {
        SimLog("TFTP transfer failed: " + error);
        Log("SYSACT", "TFTP transfer of " + transferFile_ + " failed: " + error);
        return;
    }
    // The size is read before the data is moved into fetched_.
    size_t bytes = data.size();
    // A put's data is not kept; only a get fills fetched_.
    if (!transferPut_) {
        fetched_ = std::move(data);
        fetchedOk_ = true;
    }
    SimLog("TFTP transfer done, " + std::to_string(bytes) + " bytes");
}

int SimDevice::DoTftpCommand(const SimValue& v) {
    switch (v.number) {
    case 2:
        // 2 gets the file named by TftpFile, 3 puts the configuration text, 5 puts the ACL entries
        // in the SimFiles format; other values do nothing.
        return Transfer(false, Text(TftpServer), Text(TftpFile), {});
    case 3:
        return Transfer(true, Text(TftpServer), Text(TftpFile), ConfigurationText());
    case 5:
        return Transfer(true, Text(TftpServer), Text(TftpFile), SimFiles::FormatAcl(AclEntries()));
    default:
        return NoError;
    }
}

int SimDevice::DoUpgradeCommand(const SimValue& v) {
    std::string error;
    switch (v.number) {
    case 1: {  // firmware or language pack
        SimImage image;
        // The log names the parse error, or says nothing was fetched when fetchedOk_ is false.
        if (!fetchedOk_ || !SimFiles::ParseImage(fetched_, image, error)) {
            SimLog("upgrade refused: " + (fetchedOk_ ? error : std::string("nothing fetched")));
            return GenErr;
        }
        if (image.kind == SimImage::Kind::Language) {
            Busy(timings_.installMs);
            languagePack_ = image.version;
            SimLog("language pack " + image.version + " installed");
            return NoError;
        }
        int order = 0;
        // The image is refused only when the versions compare and the image is older; if they
        // cannot be compared, the install goes on.
        if (SimFiles::CompareVersions(image.version, Text(FirmwareVersion), order) && order < 0) {
            SimLog("firmware " + image.version + " refused: older than " + Text(FirmwareVersion));
            return OverdueFirmware;
        }
        Busy(timings_.installMs);
        // The new version is written into the pending, active and shipped sets, so a later apply
        // or factory default keeps it.
        for (SimVariables* vars : {&pending_, &active_, &shipped_}) {
            auto it = vars->find(FirmwareVersion);
            if (it != vars->end()) it->second.value.bytes = image.version;
        }
        SimLog("firmware " + image.version + " installed");
        Log("SYSACT", "Firmware upgraded to " + image.version);
        return NoError;
    }
    case 2:  // completes a configuration save: the file has already been written
        return NoError;
    case 3:
        // Activate runs only after RestoreConfiguration succeeds; a refused file leaves the
        // settings untouched.
        if (!fetchedOk_ || !RestoreConfiguration(fetched_, error)) {
            SimLog("configuration file refused: " + (fetchedOk_ ? error : std::string("nothing fetched")));
            return GenErr;
        }
        Activate();
        SimLog("configuration file restored");
        return NoError;
    case 4:
        Reboot(timings_.rebootQuietMs, "upgrade command");
        return NoError;
    case 7:
    case 8: {
        // 7 stores the fetched PEM data as the certificate, 8 as the key.
        const char* label = v.number == 7 ? "CERTIFICATE" : "PRIVATE KEY";
        if (!fetchedOk_ || !SimFiles::LooksLikePem(fetched_, label)) {
            SimLog(std::string("not a PEM ") + label + " file");
            return GenErr;
        }
        (v.number == 7 ? certificate_ : key_) = fetched_;
        SimLog(v.number == 7 ? "SSL certificate installed" : "SSL key stored, effective after restart");
        return NoError;
    }
    case 9:
        if (!lastTransferWasGet_)  // after "putacl" the list has only been saved
            return NoError;
        if (!fetchedOk_) {
            SimLog("ACL file refused: nothing fetched");
            return GenErr;
        }
        // The command returns whatever LoadAcl returns.
        return LoadAcl(fetched_);
    default:
        return NoError;
    }
}
