// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ VLAN: the VLAN switch, the 802.1Q VLANs with the membership of every port, the
// port list the device derives from them, and the ports' VLAN IDs (PVIDs).
#include "HvPage.h"

#include <array>
#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvTriggeredList;
class HvVisibleList;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidgetItem;
namespace Ui {
class FM_VlanSetting;
}

class TFM_VlanSetting : public HvPage {
    Q_OBJECT
public:
    explicit TFM_VlanSetting(QWidget* parent = nullptr);
    ~TFM_VlanSetting() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    static constexpr int kPorts = 18;
    // Membership of each port in one VLAN: 0 none, 1 tag, 2 untag.
    using Membership = std::array<int, kPorts>;

private:
    enum class Mode { Initial, Add, Edit, Full };

    void FormCreate();
    void StatusRules();
    void PvidRule();
    bool SelectFreeRow();
    void CheckAllPorts(int membership);
    void CheckGroup(int first, int last, int membership);
    void ShowMembership(const Membership& ports);
    Membership CheckedMembership() const;
    Membership RowMembership(const QTreeWidgetItem& row) const;
    bool ConfirmManagementKept(const QTreeWidgetItem* replaced, const Membership* added, bool vlanOn);
    void RebuildGrid();
    void ShowTab(QWidget* tab);

    void Btn_SaveClick();
    void AddButtonClick();
    void Btn_VlanEditClick();
    void Btn_VlanDeleteClick();
    void Btn_PvidApplyClick();
    void LV_VlanListUserClick();
    void PageControl1Change();
    void TableWritten(const HvSNMPError& outcome);
    void TableRead(const HvSNMPError& outcome);

    std::unique_ptr<Ui::FM_VlanSetting> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> apMode_, limit_, status_, pvidAuto_, pvids_, refresh_, portList_, table_;
    std::unique_ptr<HvVisibleList> vlans_, ports_;
    HvTableEditor* editor_ = nullptr;
    HvTriggeredList* portRefresh_ = nullptr;
    std::array<QRadioButton*, kPorts> untag_{}, tag_{}, none_{};
    std::array<QComboBox*, kPorts> members_{};  // hidden, bound to the port columns
    std::array<QLineEdit*, 10> pvidEdits_{};
    Mode mode_ = Mode::Initial;
    bool editing_ = false;       // the Add/Edit tab holds a VLAN loaded by Edit
    bool switchingTab_ = false;  // the page, not the user, shows another tab
    bool vlanOnDevice_ = false;  // the VLAN switch as last read or written
    bool silent_ = false;        // the device did not answer the opening reads
};
