// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list-view binding that numbers its rows from RowNumber and leaves out the table rows
// whose SkipColumn item reads SkipValue (unused entries kept by the device).
#include <QString>
#include <cstdint>
#include <string>

#include "HvSNMPRequest2Edits.h"

class New_req2Edit : public HvSNMPRequest2Edits {
public:
    explicit New_req2Edit(QWidget* owner) : HvSNMPRequest2Edits(owner) {}

    std::int32_t RowNumber = 1;
    std::string SkipValue = "0";
    std::int32_t SkipColumn = 1;

protected:
    void DoRow() override;
    virtual void AddNumberedRow();
};
