// SPDX-License-Identifier: GPL-3.0-or-later
#include "New_req2Edit.h"

// A skipped row leaves RowNumber unchanged, so the numbers shown stay consecutive.
void New_req2Edit::DoRow() {
    // Without a list view, each row fills the controls for all items and is never skipped or
    // numbered.
    if (!ListView) {
        ValuesToControls(-1);
        return;
    }
    if (Request.VarList.Item(SkipColumn).Value == SkipValue) return;
    AddNumberedRow();
    ++RowNumber;
    LetWindowsRepaint();
}

void New_req2Edit::AddNumberedRow() {
    const QString caption = QString::number(RowNumber);
    AppendRow(&caption);
}
