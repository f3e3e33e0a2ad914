// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device table the user edits row by row: the hidden list bound to the table binding, the
// visible list rebuilt from it, and an action binding that adds or deletes a row through the
// device's action variables ("add"/"del" with the row's values, as the page's hidden
// controls hold them). After a successful write the table is read again; when the device
// answers that its table is full, the page says so in plain words.
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class HvSNMPRequest2Edits;
class HvVisibleList;
class QWidget;
struct HvSNMPError;

class HvTableEditor : public QObject {
    Q_OBJECT
public:
    // Both bindings run asynchronously; the editor takes over the action's OnSetDone and the
    // table's OnGetDone.
    HvTableEditor(QWidget* page, HvSNMPRequest2Edits& action, HvVisibleList& list);

    // Reads the table and rebuilds the visible list.
    void Refresh();
    // Writes the action binding's controls, then reads the table again when it succeeded.
    // With columns, only those items are written, with the values given in their order
    // instead of the controls' (a write the page composes itself).
    void Write(const std::string& columns = {}, const std::vector<std::string>* values = nullptr);
    // Off for a page that writes several times in a row and reads the table itself after
    // the last write (Refresh).
    bool RefreshAfterWrite = true;

    // The device's "table full" answers (framework codes) and what the page then says.
    std::vector<int> FullCodes = {-113};  // resourceUnavailable
    QString FullTitle = QStringLiteral("Warning");
    QString FullText = QStringLiteral("The table on the device is full. Delete an entry before adding another.");

    std::function<void(const HvSNMPError& outcome)> OnWritten;
    std::function<void(const HvSNMPError& outcome)> OnRefreshed;

private:
    QWidget* page_;
    HvSNMPRequest2Edits& action_;
    HvVisibleList& list_;
};
