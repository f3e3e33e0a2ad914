// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Multi-SSID: the Multi-SSID and priority switches, the overview of the SSIDs the
// radio serves, and one SSID's row at a time with its security, written on its own.
#include "HvPage.h"

#include <QString>

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvSaveChecks;
class HvSecurityEditor;
class HvVisibleList;
class QTreeWidgetItem;
namespace Ui {
class FM_MultiSSIDNewForm;
}

class TFM_MultiSSIDNewForm : public HvPage {
    Q_OBJECT
public:
    explicit TFM_MultiSSIDNewForm(QWidget* parent = nullptr);
    ~TFM_MultiSSIDNewForm() override;
    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void IfEnabMuSSIDClick();
    void Chk_MultiPriClick();
    void CB_IndexChange();
    void LV_MultiSSID_UserClick();
    void CB_SSIDSecurityModeChange();
    void CB_MssidEncryptionChange();
    void CB_DefaultKeyChange();
    void CB_AutoRekeyTypeChange();
    void AddButtonClick();
    void DelButtonClick();
    void ApplyBtnClick();

    // After every read of the SSID table.
    void SsidTableRead(bool ok);
    // Both tables again after a write; the write's result stays in the status line.
    void ReadBack(const QString& result);
    bool ReadTables();
    void RebuildOverview();
    // The controls of the selected row enabled or not, by the switches and the row.
    void EditableRule();
    void SectionUpdate();
    int Mode() const;
    bool ModeWithoutMultiSsid() const;
    // The mode written as "Access Point" first when Multi-SSID is to be on in a mode without it.
    bool WriteAccessPointMode();
    bool RowChecks();
    // The security case of the selected row: its checks and its writes. False when a check
    // failed (nothing written) or a write failed.
    bool WriteRow();
    bool WriteRadius(bool dot1x);
    QTreeWidgetItem* TableRow(int index) const;
    QTreeWidgetItem* RadiusRow(int index) const;
    void SetRowAccess(int first, int last, int access);

    std::unique_ptr<Ui::FM_MultiSSIDNewForm> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> mode_;
    std::unique_ptr<HvSNMPRequest2Edits> band_;
    std::unique_ptr<HvSNMPRequest2Edits> switches_;
    std::unique_ptr<HvSNMPRequest2Edits> table_;
    std::unique_ptr<HvSNMPRequest2Edits> radius_;
    std::unique_ptr<HvVisibleList> overview_;
    HvSecurityEditor* security_ = nullptr;
    bool JustSaved = false;
    bool SwitchWarningArmed = false;
    bool multiSsidOnDevice_ = false;  // the switch as last read or written
    QString loadedRekey_;             // the selected row's re-key control as read
    QString loadedAuthentication_;    // and its authentication
};
