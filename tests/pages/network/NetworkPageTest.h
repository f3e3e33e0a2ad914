// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the network page tests share: choices made as a user makes them, list rows as text,
// and the device's SET log.
#include "HvStatusBar.h"
#include "PageFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace tarvo::test {

class NetworkPageTest : public PageTest {
protected:
    // Selects the item with this text and tells the page, as a user's choice does.
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static std::vector<QStringList> Rows(const QTreeWidget* list) {
        std::vector<QStringList> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            rows.push_back(cells);
        }
        return rows;
    }
    static std::string P(const std::string& tail) { return kPrivate + tail; }
    void ClearWrites() { ASSERT_EQ(sim.Control("setlog clear"), "ok"); }
    std::vector<std::string> Writes() { return sim.SetLogLines(); }
    // Sets a value on the device as another manager would have.
    void DeviceHas(const std::string& line) { ASSERT_EQ(sim.Control("set " + kPrivate + line), "ok") << line; }
    static QString Status(const QObject* page, const char* bar = "StatusBar") {
        return Find<HvStatusBar>(page, bar)->SimpleText();
    }
    // The caption and text of every box shown since the last clear.
    std::vector<std::pair<QString, QString>> Boxes() const {
        std::vector<std::pair<QString, QString>> boxes;
        for (const auto& b : dialogs.Boxes())
            boxes.emplace_back(b.caption, b.text);
        return boxes;
    }
};

}  // namespace tarvo::test
