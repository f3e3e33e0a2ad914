// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTableEditor.h"

#include "HvDialogs.h"
#include "HvSNMPRequest2Edits.h"
#include "HvVisibleList.h"

#include <algorithm>

HvTableEditor::HvTableEditor(QWidget* page, HvSNMPRequest2Edits& action, HvVisibleList& list)
    : QObject(page), page_(page), action_(action), list_(list) {
    HvSNMPRequest2Edits& table = list_.Table();
    // Both bindings run asynchronously, so Get and Set return before the device answers, and the
    // work goes on in the two callbacks set below.
    table.Asynchronous = 1;
    action_.Asynchronous = 1;
    // The editor reads the table itself once the write has been reported.
    action_.RefreshAfterSet = 0;
    table.OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        if (e.Code == 0) list_.Rebuild();
        if (const auto done = OnRefreshed) done(e);
    };
    action_.OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        // A code listed in FullCodes brings up the plain-words message before OnWritten runs; a
        // success (code 0) is never looked up.
        if (e.Code != 0 && std::find(FullCodes.begin(), FullCodes.end(), e.Code) != FullCodes.end())
            HvDialogs::Message(page_, FullTitle, FullText);
        if (const auto done = OnWritten) done(e);
        // Refresh runs after OnWritten, so a handler can note the write's outcome before the table
        // read replaces the status text.
        if (e.Code == 0 && RefreshAfterWrite) Refresh();
    };
}

void HvTableEditor::Refresh() { list_.Table().Get(); }

void HvTableEditor::Write(const std::string& columns, const std::vector<std::string>* values) {
    // The second argument is true exactly when no values are given, so the controls' own values
    // are written; with values, the page supplies the items itself.
    action_.Set(false, values == nullptr, columns, values);
}
