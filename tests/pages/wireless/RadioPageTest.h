// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of the LAN, performance and partition pages share: choices made as a user
// makes them, the device's SET log as PDUs, and the boxes shown.
#include "HvStatusBar.h"
#include "PageFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace tarvo::test {

class RadioPageTest : public PageTest {
protected:
    using Lines = std::vector<std::string>;
    using Pdu = std::vector<std::string>;

    // Selects the item with this text and tells the page, as a user's choice does.
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static std::string P(const std::string& tail) { return kPrivate + tail; }
    // The SET log the given PDUs make, in order.
    static Lines Expect(std::initializer_list<Pdu> pdus) {
        Lines out;
        for (const Pdu& p : pdus) {
            out.push_back("pdu " + std::to_string(p.size()));
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    }
    void ClearWrites() { ASSERT_EQ(sim.Control("setlog clear"), "ok"); }
    Lines Writes() { return sim.SetLogLines(); }
    // Sets a private-MIB value on the device as another manager would have.
    void DeviceHas(const std::string& line) { ASSERT_EQ(sim.Control("set " + kPrivate + line), "ok") << line; }
    static QString Status(const QObject* page) { return Find<HvStatusBar>(page, "StatusBar")->SimpleText(); }
    // The caption and text of every box shown since the last clear.
    std::vector<std::pair<QString, QString>> Boxes() const {
        std::vector<std::pair<QString, QString>> boxes;
        for (const auto& b : dialogs.Boxes())
            boxes.emplace_back(b.caption, b.text);
        return boxes;
    }
};

}  // namespace tarvo::test
