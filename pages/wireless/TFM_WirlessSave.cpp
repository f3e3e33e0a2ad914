// SPDX-License-Identifier: GPL-3.0-or-later
// Save of Home \ Wireless: every check first, in the page's order, then the writes of the
// mode and security chosen, one group after the other.
#include "TFM_Wirless.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSaveChecks.h"
#include "HvSecurityEditor.h"
#include "HvStatusBar.h"
#include "HvSteps.h"
#include "TFM_WirlessVars.h"
#include "ui_TFM_Wirless.h"

using namespace TFM_WirlessVars;
namespace Sec = HvWirelessSecurity;

namespace {

// The caption of the dialogs for problems the user can correct; the hard errors below use kError.
const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
// The option text compared against the encryption and MAC clone boxes; it must match the text
// kDisableEnable gives value 1.
const QString kEnable = QStringLiteral("Enable");
// An address of twelve zeros counts as no address here: it is never reported as a duplicate remote
// AP, and a WDS slot holding it is not written.
const QString kNoMac = QStringLiteral("000000000000");

// Access decides, item by item, what a request sends. PlanWrites sets every item of the written
// requests to invalid, and each group's preparation then switches on just the items it writes.
void SetAccess(HvSNMPRequest2Edits& r, std::initializer_list<int> items, std::uint32_t access) {
    for (int i : items)
        r.Request.VarList.Item(i).Access = access;
}

// Both ends are included, so a range depends on the row order of the table in TFM_WirlessVars. For
// example, dot11Authentication..dot11Encryption covers items 0 to 2, and that includes
// dot11KeyIndex.
void SetAccessRange(HvSNMPRequest2Edits& r, int first, int last, std::uint32_t access) {
    for (int i = first; i <= last; ++i)
        r.Request.VarList.Item(i).Access = access;
}

// True for an empty string. Any character with a code of 128 or more fails it, for example 'é'
// (233).
bool IsAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

}  // namespace

void TFM_Wirless::Bt_ApplyClick() {
    // basic_ stays null until the requests have been created, so Save does nothing on a page that
    // has not read yet.
    if (Busy() || !basic_) return;
    if (!Validate()) return;
    // saving_ is set before SetButtons so the buttons show the page as busy. SaveDone clears it on
    // failure; on success it stays set through the read-back.
    saving_ = true;
    SetButtons();
    PlanWrites();
}

// The checks of the radio, the WDS list, the MAC clone and the security case, in that order;
// the first that fails says why and ends Save before anything is written.
bool TFM_Wirless::Validate() {
    Ui::FM_Wirless& ui = *ui_;
    const QString ssid = ui.Ed_SSID->text();
    // The handling passed to each SSID check that fails, chosen by name from HvSaveChecks.
    const auto empty = HvSaveChecks::EmptyAndFocusEdit;
    HvSaveChecks checks(this);
    // Length comes before emptiness, so a 33-character SSID reports the maximum. A name that
    // starts with a space fails only after both of those checks pass.
    checks.Require(ssid.size() <= 32, kWarning, QStringLiteral("The Max Length of SSID is 32.!"), ui.Ed_SSID, empty)
        .Require(!ssid.isEmpty(), kWarning, QStringLiteral("Please Input SSID."), ui.Ed_SSID, empty)
        .Require(!ssid.startsWith(u' '), kError, QStringLiteral("The first character can't be blank."), ui.Ed_SSID,
                 empty)
        .Require(IsAscii(ssid), kError, QStringLiteral("Don't support chinese character !"), ui.Ed_SSID, empty);
    // The WDS read-only rule is applied again before every early return.
    if (!checks) {
        WdsReadOnlyRule();
        return false;
    }
    const QString mode = Mode();
    const bool client = mode == QLatin1String("Wireless Client");
    const bool wds = mode == QLatin1String("WDS") || mode == QLatin1String("WDS with AP");
    // A cloned address is checked only when it will be written.
    const bool manualClone =
        client && ui.Cbox_Status->currentText() == kEnable && ui.Cbox_MacSource->currentIndex() == 1;
    // The unicast test of the clone address runs before the WDS checks, but its length and
    // all-zero checks come only after them.
    if (manualClone)
        checks.RequireOwnMessage([&] { return HvInputChecks::IsValidUnicastMac(ui.Ed_CloneMac->text(), this); },
                                 ui.Ed_CloneMac);
    if (wds) {
        QLineEdit* remote[] = {ui.Ed_ReMAddra0, ui.Ed_ReMAddra1, ui.Ed_ReMAddra2, ui.Ed_ReMAddra3,
                               ui.Ed_ReMAddra4, ui.Ed_ReMAddra5, ui.Ed_ReMAddra6, ui.Ed_ReMAddra7};
        // Each pair i<j is compared once, and both loops stop at the first failure. A duplicate in
        // slots 4 to 7 is reported without focusing any edit, because only slots 1 to 3 are
        // passed.
        for (int i = 0; i < 8 && checks; ++i) {
            for (int j = i + 1; j < 8 && checks; ++j) {
                const QString a = remote[i]->text().toUpper();
                // The comparison ignores case, so "00a1b2c3d4e5" and "00A1B2C3D4E5" are the same.
                // Two empty slots or two all-zero slots are never duplicates.
                const bool same = a == remote[j]->text().toUpper() && !a.isEmpty() && a != kNoMac;
                checks.Require(!same, kWarning, QStringLiteral("Exist same MAC address."),
                               j >= 1 && j <= 3 ? remote[j] : nullptr);
            }
        }
        // A slot that fails the unicast test is cleared, so the user types the address again.
        auto valid = [this](QLineEdit* slot) {
            const bool ok = HvInputChecks::IsValidUnicastMac(slot->text(), this);
            if (!ok) slot->clear();
            return ok;
        };
        // The first remote AP is required: it must be non-empty, 12 characters long and a valid
        // unicast address, checked in that order.
        const QString first = remote[0]->text();
        checks
            .Require(!first.isEmpty(), kWarning, QStringLiteral("Please input MAC address in first blank space!"),
                     remote[0])
            .Require(first.size() == 12, kError, QStringLiteral("The length is 12 Root AP MAC Address."), remote[0])
            .RequireOwnMessage([&] { return valid(remote[0]); }, remote[0]);
        // Slots 1 to 3 may stay empty. A filled slot must be 12 characters and unicast, and only a
        // slot that fails the unicast test is cleared.
        for (int i = 1; i <= 3; ++i) {
            const QString text = remote[i]->text();
            checks.Require(text.isEmpty() || text.size() == 12, kError, QStringLiteral("The length is 12 MAC address."),
                           remote[i]);
            checks.RequireOwnMessage([&] { return text.isEmpty() || valid(remote[i]); }, remote[i]);
        }
        if (!checks) {
            WdsReadOnlyRule();
            return false;
        }
    }
    if (manualClone) {
        const QString mac = ui.Ed_CloneMac->text();
        checks.Require(mac.size() == 12, kError, QStringLiteral("The length is 12 in MAC Address."), ui.Ed_CloneMac)
            .Require(mac != kNoMac, kWarning, QStringLiteral("Please input a valid MAC Address."), ui.Ed_CloneMac);
    }
    // The security case picks the checks. WEP covers both Share Key and Open System with
    // encryption enabled, and a security mode not listed here is not checked.
    const QString security = security_->SecurityText();
    if (security == QLatin1String("Share Key") ||
        (security == QLatin1String("Open System") && ui.CB_dot11Encryption->currentText() == kEnable)) {
        security_->CheckKey(checks);
    } else if (security == QLatin1String("WPA-Personal")) {
        // A client skips the group key interval. With periodic rekey the rekey interval is checked
        // in place of the passphrase.
        if (!client) security_->CheckInterval(checks, ui.Ed_UpdateInterval);
        if (security_->PeriodicRekey())
            security_->CheckRekeyInterval(checks);
        else
            security_->CheckPassphrase(checks);
    } else if (security == QLatin1String("WPA-Enterprise")) {
        security_->CheckInterval(checks, ui.Ed_UpdateInterval);
        security_->CheckRadius(checks);
    } else if (security == QLatin1String("802.1x")) {
        // 802.1x reads its interval from Ed_Update2, not from the edit that WPA-Enterprise uses.
        security_->CheckInterval(checks, ui.Ed_Update2);
        security_->CheckRadius(checks);
    }
    return checks.Passed();
}

// The writes of the mode and security chosen, as steps; nothing is sent before the checks
// have all passed.
void TFM_Wirless::PlanWrites() {
    Ui::FM_Wirless& ui = *ui_;
    const QString mode = Mode();
    const bool client = mode == QLatin1String("Wireless Client");
    const bool wds = mode == QLatin1String("WDS") || mode == QLatin1String("WDS with AP");
    const bool multi = MultiSsid();
    const QString security = security_->SecurityText();

    // Every writable item starts as invalid, so a group sends only what its preparation turns back
    // on. All four WEP keys, the passphrase, the WDS slots and RADIUS are reset this way.
    SetAccessRange(*basic_, dot11Ssid, dot11ChannelWidth, invalid);
    SetAccessRange(*authentication_, dot11Authentication, dot11Encryption, invalid);
    for (auto& key : wepKeys_)
        SetAccessRange(*key, dot11WepKeyEntryMethod, dot11WepKey, invalid);
    SetAccessRange(*passphrase_, dot11PassPhrase, dot11AutoRekeyTimeInterval, invalid);
    SetAccessRange(*wdsAdd_, dot11RemoteApMacAddressAdd0, dot11RemoteApMacAddressAdd7, invalid);
    SetAccessRange(*radius_, dot11NetworkAccessProtection, dot11RadiusKeyUpdateInterval, invalid);
    security_->MapBack(Sec::RadioLayout(ModeValue(), multi));

    // The one line that says what a mode change writes stays in view while the writes run.
    if (mode != loadedApMode_) {
        StatusBar->SetSimpleText(Sec::ModeChangeLine(mode, SecurityCaptionAfterSave()));
        StatusBar->repaint();
    }

    HvSteps& s = *steps_;
    // Only a device whose country reads JP writes the application. The value is the chosen index
    // plus one, so index 1 gives 2. An out-of-range result falls back to entry 0.
    if (ui.ED_Country->text() == QLatin1String("JP"))
        s.Write(QStringLiteral("application"), *application_, [this] {
            const int app = ui_->CB_Applicaiton->currentIndex() + 1;
            ui_->CB_App->setCurrentIndex(app >= 1 && app < ui_->CB_App->count() ? app : 0);
        });
    // Multi-SSID is switched off before any other group when a WDS or client mode is saved with it
    // on.
    if (mode != QLatin1String("Access Point") && mode != QLatin1String("WDS with AP") && multi)
        s.Write(QStringLiteral("Multi-SSID"), *multiSsid_, [this] {
            ui_->CB_MultEnable->setCurrentIndex(ui_->CB_MultEnable->findText(QStringLiteral("Disable")));
        });
    // A client's clone status, and its address when cloning is on, are queued before the radio
    // settings.
    if (client) CloneWrites(false);

    // Writes the items from the SSID to the channel width. The channel list is never written, and
    // the band is made read-only when unchanged. WDS drops auto scan, and a client drops
    // broadcast, channel, list and auto scan (items 1 to 4). The chosen channel is copied into
    // Ed_Channel.
    auto writeBasic = [this, &s, client, wds] {
        s.Write(QStringLiteral("radio settings"), *basic_, [this, client, wds] {
            SetAccessRange(*basic_, dot11Ssid, dot11ChannelWidth, readwrite);
            SetAccess(*basic_, {dot11ABandChannelList}, invalid);
            if (ui_->CB_Band->currentIndex() == loadedBand_) SetAccess(*basic_, {dot11Band}, readonly);
            if (wds) SetAccess(*basic_, {dot11AutoChannelScan}, invalid);
            if (client) SetAccessRange(*basic_, dot11SsidBroadcast, dot11AutoChannelScan, invalid);
            ui_->Ed_Channel->setText(ui_->CB_Chanal->currentText());
        });
    };
    auto writeAuthentication = [this, &s](std::initializer_list<int> items) {
        // The items are copied into a vector so they outlive the call that passes them in.
        s.Write(QStringLiteral("authentication"), *authentication_, [this, list = std::vector<int>(items)] {
            for (int i : list)
                authentication_->Request.VarList.Item(i).Access = readwrite;
        });
    };
    const bool wep = security == QLatin1String("Share Key") ||
                     (security == QLatin1String("Open System") && ui.CB_dot11Encryption->currentText() == kEnable);
    if (security == QLatin1String("Open System") && !wep) {
        writeBasic();
        writeAuthentication({dot11Authentication, dot11Encryption});
    } else if (wep) {
        // The selected key, from 1 to 4, picks its request: key 3 uses wepKeys_[2] and its step is
        // named "WEP key 3".
        const int n = security_->SelectedKey();
        HvSNMPRequest2Edits& key = *wepKeys_[size_t(n - 1)];
        writeBasic();
        s.Write(QStringLiteral("WEP key %1").arg(n), key, [this, &key, n] {
            QLineEdit* edits[] = {ui_->Ed_Key1, ui_->Ed_Key2, ui_->Ed_Key3, ui_->Ed_Key4};
            SetAccess(key, {dot11WepKeyEntryMethod}, readwrite);
            // A key left as read (the device sends it masked) is never written back.
            SetAccess(key, {dot11WepKey}, HvSecurityEditor::Modified(edits[n - 1]) ? readwrite : invalid);
        });
        // WEP writes the authentication, the key index and encryption forced to Enable.
        s.Write(QStringLiteral("authentication"), *authentication_, [this] {
            SetAccessRange(*authentication_, dot11Authentication, dot11Encryption, readwrite);
            ui_->CB_dot11Encryption->setCurrentIndex(ui_->CB_dot11Encryption->findText(kEnable));
        });
    } else if (security == QLatin1String("WPA-Personal")) {
        // The start time and cipher are mapped before comparing with what was read. Any difference
        // in the rekey fields, the authentication or the cipher shows the key warning before the
        // writes start.
        const bool periodic = security_->PeriodicRekey();
        if (periodic) {
            security_->JoinStartTime();
            security_->CipherToOption();
            const Rekey now{ui.CB_AutoRekeyType->currentText(), ui.CB_TimeWeek->currentText(), ui.Ed_TimeStart->text(),
                            ui.Ed_TimeInterval->text(), ui.Ed_UpdateInterval->text()};
            if (!(now == loadedRekey_) || ui.CB_dot11Authentication->currentIndex() != loadedAuthIndex_ ||
                ui.CB_Clipher->currentIndex() != loadedCipherIndex_)
                HvDialogs::Message(this, kWarning,
                                   QStringLiteral("Please check the Log or E-mail for the new security key!"));
        }
        // A WPA-Personal client queues the clone writes a second time, with the address rule for
        // again.
        if (client) CloneWrites(true);
        writeBasic();
        // Periodic rekey writes the cipher through the rekey interval (items 1 to 6). A client
        // writes the passphrase, the cipher and the rekey control; other modes write items 0 to 3.
        // An unchanged passphrase is never sent.
        s.Write(QStringLiteral("passphrase"), *passphrase_, [this, periodic, client] {
            if (periodic) {
                SetAccessRange(*passphrase_, dot11CipherType, dot11AutoRekeyTimeInterval, readwrite);
                security_->JoinStartTime();
            } else if (client) {
                SetAccess(*passphrase_, {dot11PassPhrase, dot11CipherType, dot11AutoRekeyControl}, readwrite);
            } else {
                SetAccessRange(*passphrase_, dot11PassPhrase, dot11AutoRekeyControl, readwrite);
            }
            if (!HvSecurityEditor::Modified(ui_->Ed_Passphrase)) SetAccess(*passphrase_, {dot11PassPhrase}, invalid);
            security_->CipherToOption();
        });
        writeAuthentication({dot11Authentication});
    } else if (security == QLatin1String("WPA-Enterprise") || security == QLatin1String("802.1x")) {
        const bool enterprise = security == QLatin1String("WPA-Enterprise");
        writeBasic();
        // Only the access protection and the primary server, port and secret go out, plus the key
        // update interval. The secret is sent only when edited, and the secondary and accounting
        // items stay invalid.
        s.Write(QStringLiteral("RADIUS server"), *radius_, [this] {
            SetAccessRange(*radius_, dot11NetworkAccessProtection, dot11PrimaryRadiusSecret, readwrite);
            SetAccess(*radius_, {dot11RadiusKeyUpdateInterval}, readwrite);
            if (!HvSecurityEditor::Modified(ui_->Edt_RadiusSecret))
                SetAccess(*radius_, {dot11PrimaryRadiusSecret}, invalid);
        });
        // WPA-Enterprise writes the cipher and the group key interval; 802.1x writes the interval
        // alone.
        s.Write(QStringLiteral("key settings"), *passphrase_, [this, enterprise] {
            if (enterprise) {
                SetAccess(*passphrase_, {dot11CipherType, dot11GroupKeyUpdateInterval}, readwrite);
                security_->CipherToOption();
            } else {
                SetAccess(*passphrase_, {dot11GroupKeyUpdateInterval}, readwrite);
            }
        });
        writeAuthentication({dot11Authentication});
    } else {
        // No security entry shows the device's value: it is kept, the radio is written.
        writeBasic();
    }

    // The remote list is deleted, and then the first four slots are added. Each slot that is empty
    // or all zeros stays invalid, and slots 4 to 7 are never switched on.
    if (wds) {
        s.Write(
            QStringLiteral("remote AP list"), *deleteAll_,
            [this] { ui_->CB_RemoveMac->setCurrentIndex(ui_->CB_RemoveMac->findText(QStringLiteral("deleteall"))); },
            !multi);
        s.Write(
            QStringLiteral("remote APs"), *wdsAdd_,
            [this] {
                QLineEdit* remote[] = {ui_->Ed_ReMAddra0, ui_->Ed_ReMAddra1, ui_->Ed_ReMAddra2, ui_->Ed_ReMAddra3};
                for (int i = 0; i < 4; ++i) {
                    const QString t = remote[i]->text();
                    SetAccess(*wdsAdd_, {dot11RemoteApMacAddressAdd0 + i},
                              t.isEmpty() || t == kNoMac ? invalid : readwrite);
                }
            },
            !multi);
    }
    // wifiMode_ is the band's request chosen at the last read. This write happens only with a
    // four-entry mode box and its fourth entry chosen, and it resets CB_WMode1 to entry 0.
    if (ui.CB_APMode->count() == 4 && ui.CB_APMode->currentIndex() == 3)
        s.Write(QStringLiteral("wireless mode"), *wifiMode_, [this] { ui_->CB_WMode1->setCurrentIndex(0); });
    // OnDone is set before Start so the outcome of the queued groups reaches SaveDone.
    s.OnDone = [this](const HvSteps::Outcome& o) { SaveDone(o.ok, o.failed, o.written); };
    s.Start();
}

// The MAC clone of a client: the status always, the source and address when cloning is on.
// Their results do not decide the outcome of Save.
void TFM_Wirless::CloneWrites(bool again) {
    HvSteps& s = *steps_;
    // The status is queued every time, even when cloning is off.
    s.WriteAside(*cloneStatus_);
    if (ui_->Cbox_Status->currentText() != kEnable) return;
    s.WriteAside(*cloneSource_, [this, again] {
        SetAccess(*cloneSource_, {dot11MacCloneSource}, readwrite);
        const bool manual = ui_->Cbox_MacSource->currentText() == QLatin1String("Manual");
        // On the second pass the address goes out whenever the edit holds text, and is kept
        // read-only when it is empty. On the first pass it goes out only for a Manual source.
        if (again)
            SetAccess(*cloneSource_, {dot11MacCloneMacAddress},
                      ui_->Ed_CloneMac->text().isEmpty() ? readonly : readwrite);
        else
            SetAccess(*cloneSource_, {dot11MacCloneMacAddress}, manual ? readwrite : invalid);
    });
}

void TFM_Wirless::SaveDone(bool ok, const QString& failed, const QStringList& written) {
    // Success reads everything back; the buttons are released only after that read.
    if (ok) {
        // Saving stays set until the settings have been read back.
        Refresh();
        return;
    }
    saving_ = false;
    SetButtons();
    WdsReadOnlyRule();
    QString text = QStringLiteral("Setting error!");
    // What the device holds now: the group that failed and those written before it.
    if (!failed.isEmpty()) {
        text += QStringLiteral(" Not written: %1.").arg(failed);
        text += written.isEmpty() ? QStringLiteral(" Nothing else was written.")
                                  : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", ")));
    }
    StatusBar->SetSimpleText(text);
}
