// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ Device Information: a read-only summary of the access point, read once when the
// page opens.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
namespace Ui {
class FM_DevInfo;
}

class TFM_DevInfo : public HvPage {
    Q_OBJECT
public:
    explicit TFM_DevInfo(QWidget* parent = nullptr);
    ~TFM_DevInfo() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    // One line describing the first network's security, from the hidden choice lists'
    // texts and positions and the WEP key's length.
    static QString SecurityDescription(const QString& authentication, int encryptionIndex, const QString& cipher,
                                       int keyEntryIndex, qsizetype keyLength);

private:
    void FormCreate();
    HvSNMPRequest2Edits& AddRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous);

    std::unique_ptr<Ui::FM_DevInfo> ui_;
    std::vector<std::unique_ptr<HvSNMPRequest2Edits>> requests_;
};
