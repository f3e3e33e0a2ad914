// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSecurityEditor.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSaveChecks.h"
#include "HvTypingLimit.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace HvWirelessSecurity;

namespace {

// Compared with the rekey type's text exactly, trailing space included.
const QString kPeriodic = QStringLiteral("Periodrical Key Change ");

void Select(QComboBox* box, const QString& text) {
    // When the text is not found, findText gives -1, which leaves the combo box with no current
    // entry.
    if (box) box->setCurrentIndex(box->findText(text));
}

}  // namespace

// Every key edit and secret field is masked and watched. Any of them may be null and is then
// skipped.
HvSecurityEditor::HvSecurityEditor(QWidget* page, const Controls& controls) : QObject(page), page_(page), c_(controls) {
    for (const Key& k : c_.keys)
        WatchSecret(k.edit);
    for (QLineEdit* e : {c_.confirmKey, c_.passphrase, c_.confirmPassphrase, c_.radiusSecret})
        WatchSecret(e);
}

void HvSecurityEditor::WatchSecret(QLineEdit* edit) {
    if (!edit) return;
    edit->setEchoMode(QLineEdit::Password);
    edit->installEventFilter(this);
}

// A masked edit that still holds what was read (or copied) is emptied when the user clicks
// it or starts typing in it, so that a new secret is never typed onto the mask.
bool HvSecurityEditor::eventFilter(QObject* watched, QEvent* event) {
    // A program setText leaves isModified false, so only text the user has not touched is cleared.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && !edit->isModified() && !edit->text().isEmpty() && edit->isEnabled()) {
        const bool click = event->type() == QEvent::MouseButtonPress;
        // Only printable keys count, so Tab, arrows and shortcuts leave the masked text in place.
        const bool typing = event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
                            static_cast<QKeyEvent*>(event)->text().at(0).isPrint();
        if (click || typing) edit->clear();
    }
    // The event still goes on, so the first typed character lands in the emptied field.
    return QObject::eventFilter(watched, event);
}

int HvSecurityEditor::Authentication() const {
    // Maps the authentication combo box position to its option value. It gives 0 when there is no
    // combo box, no selection, no option list, or an index past the list.
    const int index = c_.authentication ? c_.authentication->currentIndex() : -1;
    if (index < 0 || !c_.authenticationOptions || index >= c_.authenticationOptions->Count()) return 0;
    return c_.authenticationOptions->Entry(index).IntValue;
}

void HvSecurityEditor::ShowLists(const Layout& layout) {
    c_.security->clear();
    c_.security->addItems(layout.security);
    c_.wpa->clear();
    c_.wpa->addItems(layout.wpa);
    c_.wpa->setEnabled(layout.wpaEnabled);
    const int auth = Authentication();
    // When the layout has no entry for the current authentication, both lists show nothing, and
    // the placeholder names the device's setting with " (kept)".
    const std::optional<Choice> choice = layout.Show(auth);
    c_.security->setCurrentIndex(choice ? choice->security : -1);
    c_.wpa->setCurrentIndex(choice ? choice->wpa : -1);
    const bool encryption = c_.encryption && c_.encryption->currentText() == encryptionOn;
    c_.security->setPlaceholderText(
        choice || auth == 0 ? QString() : Caption(auth, encryption, Cipher()) + QStringLiteral(" (kept)"));
}

QString HvSecurityEditor::SecurityText() const {
    // Empty while no entry is chosen, so the placeholder is not taken as a choice.
    return c_.security->currentIndex() < 0 ? QString() : c_.security->currentText();
}

bool HvSecurityEditor::MapBack(const Layout& layout) {
    // The reverse of Show: the two list positions give the value to store. Without one, the
    // authentication combo box is left unchanged.
    const std::optional<int> value = layout.Store(c_.security->currentIndex(), c_.wpa->currentIndex());
    if (!value || !c_.authenticationOptions) return false;
    c_.authentication->setCurrentIndex(c_.authenticationOptions->IndexOfValue(std::to_string(*value)));
    return true;
}

int HvSecurityEditor::KeyLimit(int key) const {
    // The key number is 1-based. Type position 1 means hex and size position 1 means 128 bits;
    // every other position means ASCII or 64 bits.
    const Key& k = c_.keys[size_t(key - 1)];
    const int method = k.type->currentIndex() == 1 ? Hex : Ascii;
    return KeyLength(method, k.size->currentIndex() == 1 ? Bits128 : Bits64);
}

int HvSecurityEditor::SelectedKey() const {
    const int index = c_.defaultKey ? c_.defaultKey->currentIndex() : 0;
    // Gives a 1-based key, for example position 2 gives key 3. It falls back to key 1 when there
    // is no selection or the position is past the keys.
    return index >= 0 && index < int(c_.keys.size()) ? index + 1 : 1;
}

void HvSecurityEditor::ShowRow(QWidget* field, bool shown) {
    if (!field || !c_.settingsRows) return;
    // Looks for the field directly in a row or inside a nested layout. The first row found is
    // shown or hidden whole, label included.
    for (int row = 0; row < c_.settingsRows->rowCount(); ++row) {
        for (auto role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
            QLayoutItem* item = c_.settingsRows->itemAt(row, role);
            if (!item) continue;
            if (item->widget() == field || (item->layout() && item->layout()->indexOf(field) >= 0)) {
                c_.settingsRows->setRowVisible(row, shown);
                return;
            }
        }
    }
}

void HvSecurityEditor::ApplySections(const Sections& s) {
    if (c_.keyGroup) c_.keyGroup->setVisible(s.keys);
    if (c_.settingsGroup) {
        c_.settingsGroup->setVisible(s.settings);
        if (s.settings) c_.settingsGroup->setTitle(s.settingsTitle);
    }
    ShowRow(c_.wpa, s.wpaRow);
    // This only ever disables; ShowLists enables from layout.wpaEnabled.
    if (s.wpaLocked) c_.wpa->setEnabled(false);
    ShowRow(c_.cipher, s.cipherRow);
    if (c_.cipher) {
        QStringList current;
        for (int i = 0; i < c_.cipher->count(); ++i)
            current << c_.cipher->itemText(i);
        // The list is rebuilt only when it differs, so an unchanged list keeps its selection.
        if (current != s.ciphers) {
            const QString chosen = c_.cipher->currentText();
            c_.cipher->clear();
            c_.cipher->addItems(s.ciphers);
            // It keeps the chosen text if the new list has it. Otherwise it maps the cipher
            // option's text, and failing that takes the first entry, if any.
            int entry = int(s.ciphers.indexOf(chosen));
            if (entry < 0 && c_.cipherOption) entry = CipherEntry(s.ciphers, c_.cipherOption->currentText());
            c_.cipher->setCurrentIndex(entry < 0 && !s.ciphers.isEmpty() ? 0 : entry);
        }
        c_.cipher->setEnabled(!s.cipherLocked);
    }
    ShowRow(c_.groupInterval, s.groupInterval);
    if (c_.groupInterval) c_.groupInterval->setEnabled(!s.groupIntervalLocked);
    ShowRow(c_.keyUpdate, s.keyUpdate);
    ShowRow(c_.radiusGroup, s.radius);
    ShowRow(c_.accessProtection, s.accessProtection);
    ShowRow(c_.passphrase, s.passphrase);
    ShowRow(c_.confirmPassphrase, s.passphrase);
    ShowRow(c_.rekeyType, s.rekey);
    ShowRow(c_.rekeyWeek, s.rekey);
    ShowRow(c_.rekeyInterval, s.rekey);
    if (c_.encryption) {
        // Forced encryption is selected and then locked.
        if (s.forceEncryption) Select(c_.encryption, encryptionOn);
        c_.encryption->setEnabled(!s.forceEncryption);
    }
    // Stored before RekeyTypeChanged, which reads sections_.rekey through PeriodicRekey.
    sections_ = s;
    RekeyTypeChanged();
}

void HvSecurityEditor::CipherToOption() {
    const int value = c_.cipher ? CipherValue(c_.cipher->currentText()) : 0;
    // The option position is the cipher value minus one, the inverse of Cipher's fallback.
    if (value >= CipherAuto && value <= CipherTkip && c_.cipherOption) c_.cipherOption->setCurrentIndex(value - 1);
}

int HvSecurityEditor::Cipher() const {
    if (c_.cipher && c_.cipher->currentIndex() >= 0) return CipherValue(c_.cipher->currentText());
    // With no cipher chosen, this uses the option position plus one, which is 0 when the option
    // has no selection.
    return c_.cipherOption ? c_.cipherOption->currentIndex() + 1 : 0;
}

void HvSecurityEditor::AfterRead() {
    for (const Key& k : c_.keys) {
        const int method = k.type->currentIndex() == 1 ? Hex : Ascii;
        // The key size is derived from the length of the key that was read, for the key's type.
        k.size->setCurrentIndex(KeySizeOf(method, k.edit->text().size()));
    }
    if (c_.confirmPassphrase && c_.passphrase) c_.confirmPassphrase->setText(c_.passphrase->text());
    if (c_.rekeyStart && c_.rekeyHour && c_.rekeyMinute) {
        // The start time is split into its hour and minute lists. JoinStartTime rebuilds it.
        Select(c_.rekeyHour, StartHour(c_.rekeyStart->text()));
        Select(c_.rekeyMinute, StartMinute(c_.rekeyStart->text()));
    }
    // Runs last, so limits and the confirmation follow the sizes just set.
    DefaultKeyChanged();
}

void HvSecurityEditor::DefaultKeyChanged() {
    const int selected = SelectedKey();
    for (int n = 1; n <= int(c_.keys.size()); ++n) {
        const Key& k = c_.keys[size_t(n - 1)];
        for (QWidget* w : {static_cast<QWidget*>(k.type), static_cast<QWidget*>(k.size), static_cast<QWidget*>(k.edit)})
            w->setVisible(n == selected);
    }
    KeyLimitsChanged();
    // The confirmation starts as a copy of the selected key.
    if (c_.confirmKey && !c_.keys.empty()) c_.confirmKey->setText(c_.keys[size_t(selected - 1)].edit->text());
}

void HvSecurityEditor::KeyLimitsChanged() {
    for (int n = 1; n <= int(c_.keys.size()); ++n)
        HvTypingLimit::Set(c_.keys[size_t(n - 1)].edit, KeyLimit(n));
    // The confirmation takes the selected key's limit.
    if (c_.confirmKey && !c_.keys.empty()) HvTypingLimit::Set(c_.confirmKey, KeyLimit(SelectedKey()));
}

void HvSecurityEditor::EncryptionChanged() {
    const bool on = c_.encryption && c_.encryption->currentText() == encryptionOn;
    for (const Key& k : c_.keys)
        for (QWidget* w : {static_cast<QWidget*>(k.type), static_cast<QWidget*>(k.size), static_cast<QWidget*>(k.edit)})
            w->setEnabled(on);
    if (c_.defaultKey) c_.defaultKey->setEnabled(on);
    if (c_.confirmKey) c_.confirmKey->setEnabled(on);
    // The page's callback, when set, runs after the key fields change.
    if (OnCipherOrEncryption) OnCipherOrEncryption();
}

bool HvSecurityEditor::PeriodicRekey() const {
    return sections_.rekey && c_.rekeyType && c_.rekeyType->currentText() == kPeriodic;
}

void HvSecurityEditor::RekeyTypeChanged() {
    const bool periodic = PeriodicRekey();
    // Periodic rekeying shows the rekey passphrase in place of the passphrase.
    if (c_.passphrase) c_.passphrase->setVisible(!periodic);
    if (c_.rekeyPassphrase) c_.rekeyPassphrase->setVisible(periodic);
    // The confirmation row is touched only while the passphrase section is shown, so
    // ApplySections' hiding holds.
    if (sections_.passphrase) ShowRow(c_.confirmPassphrase, !periodic);
    // Any rekey type after the first enables the schedule fields.
    const bool schedule = c_.rekeyType && c_.rekeyType->currentIndex() > 0;
    for (QWidget* w : {static_cast<QWidget*>(c_.rekeyWeek), static_cast<QWidget*>(c_.rekeyHour),
                       static_cast<QWidget*>(c_.rekeyMinute), static_cast<QWidget*>(c_.rekeyInterval)})
        if (w) w->setEnabled(schedule);
}

void HvSecurityEditor::JoinStartTime() {
    if (c_.rekeyStart && c_.rekeyHour && c_.rekeyMinute)
        c_.rekeyStart->setText(StartTime(c_.rekeyHour->currentText(), c_.rekeyMinute->currentText()));
}

bool HvSecurityEditor::Modified(const QLineEdit* edit) { return edit && edit->isModified(); }

void HvSecurityEditor::CheckKey(HvSaveChecks& checks) const {
    // Only the selected key is checked, and the length must match exactly.
    if (c_.keys.empty()) return;
    const int n = SelectedKey();
    const Key& k = c_.keys[size_t(n - 1)];
    const int length = KeyLimit(n);
    const QString text = k.edit->text();
    const bool hex = k.type->currentIndex() == 1;
    const Message& wrongLength = hex ? texts.keyLengthHex : texts.keyLengthAscii;
    checks.Require(text.size() == length, wrongLength.title, KeyLengthText(wrongLength.text, n, length), k.edit);
    if (hex) {
        // A masked key left as read cannot be checked, and is not written.
        checks.Require([&] { return (IsMasked(text) && !Modified(k.edit)) || IsHexDigits(text); },
                       HvDialogs::ProgramFileName(), texts.hexDigits, k.edit, HvSaveChecks::EmptyAndFocusEdit);
    } else {
        checks.Require([&] { return HvInputChecks::HasNoBlankEdge(text); }, texts.blankEdge.title, texts.blankEdge.text,
                       k.edit);
    }
    // The confirmation must equal the key text, mask included.
    checks.Require([&] { return c_.confirmKey->text() == text; }, texts.confirm.title, texts.confirm.text,
                   c_.confirmKey);
}

void HvSecurityEditor::CheckInterval(HvSaveChecks& checks, QLineEdit* edit) const {
    // Interval between 300 and 9999999. A failure empties and focuses the field.
    checks.Require([&] { return InRange(edit->text(), 300, 9999999); }, texts.interval.title, texts.interval.text, edit,
                   HvSaveChecks::EmptyAndFocusEdit);
}

void HvSecurityEditor::CheckPassphrase(HvSaveChecks& checks) const {
    const QString text = c_.passphrase->text();
    // A passphrase has 8 to 63 characters, no blank edge and a matching confirmation.
    checks.Require(text.size() >= 8, texts.passphraseShort.title, texts.passphraseShort.text, c_.passphrase)
        .Require(text.size() <= 63, texts.passphraseLong.title, texts.passphraseLong.text, c_.passphrase)
        .Require([&] { return HvInputChecks::HasNoBlankEdge(text); }, texts.blankEdge.title, texts.blankEdge.text,
                 c_.passphrase)
        .Require([&] { return c_.confirmPassphrase->text() == text; }, texts.confirm.title, texts.confirm.text,
                 c_.confirmPassphrase);
}

void HvSecurityEditor::CheckRekeyInterval(HvSaveChecks& checks) const {
    // Rekey interval between 1 and 168.
    checks.Require([&] { return InRange(c_.rekeyInterval->text(), 1, 168); }, texts.rekeyInterval.title,
                   texts.rekeyInterval.text, c_.rekeyInterval);
}

void HvSecurityEditor::CheckRadius(HvSaveChecks& checks) const {
    const QString secret = c_.radiusSecret->text();
    // The server address, a port between 1 and 65535, and a secret of 1 to 64 characters.
    checks
        .Require([&] { return HvInputChecks::IsValidHostIp(c_.radiusServer->text()); }, texts.radiusServer.title,
                 texts.radiusServer.text, c_.radiusServer)
        .Require([&] { return InRange(c_.radiusPort->text(), 1, 65535); }, texts.radiusPort.title,
                 texts.radiusPort.text, c_.radiusPort)
        .Require(!secret.isEmpty(), texts.secretEmpty.title, texts.secretEmpty.text, c_.radiusSecret)
        .Require(secret.size() <= 64, texts.secretLong.title, texts.secretLong.text, c_.radiusSecret);
}
