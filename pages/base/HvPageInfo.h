// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program and the tests know about a page: the menu handler that opens it, how to
// create it, and its variable tables. Each page group lists its pages in its own
// <Group>Pages.cpp, one line a page:
//
//   HvPageInfo::Of<TFM_Information>("Information1Click"),
//
// A page class provides a constructor (QWidget* parent) and
//   static std::vector<const HvSNMPVarDef*> VarTables();
// returning every variable table it reads or writes.
#include <QString>

#include <vector>

class QDialog;
class QWidget;
struct HvSNMPVarDef;

struct HvPageInfo {
    QString handler;
    QDialog* (*create)(QWidget* parent);
    std::vector<const HvSNMPVarDef*> (*varTables)();

    template <typename Page>
    static HvPageInfo Of(const char* handler) {
        return {QString::fromLatin1(handler), [](QWidget* parent) -> QDialog* { return new Page(parent); },
                &Page::VarTables};
    }
};
