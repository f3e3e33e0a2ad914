// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the security pages' tests share: the page fixture, a user's choice in a combo box
// and the texts of a list's rows.
#include "HvStatusBar.h"
#include "PageFixture.h"

#include <QComboBox>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace tarvo::test {

// The private-MIB prefix, for the OID constants of the tests' files.
inline const std::string kPrivatePrefix = "1.3.6.1.4.1.171.10.37.35.";

class SecurityPageTest : public PageTest {
protected:
    // Chooses an entry as a user does, so the page's change handler runs.
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Every row of a list, its cells joined by '|'.
    static std::vector<std::string> Rows(const QTreeWidget* list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            rows.push_back(cells.join(u'|').toStdString());
        }
        return rows;
    }
    static QString Status(const QWidget* page, const char* name = "StatusBar") {
        return Find<HvStatusBar>(page, name)->SimpleText();
    }
    void ClearSetLog() { ASSERT_EQ(sim.Control("setlog clear"), "ok"); }
};

}  // namespace tarvo::test
