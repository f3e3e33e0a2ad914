// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Intrusion: has the access point scan the air, lists the access points it found,
// classifies them on the device (valid, neighbourhood, rogue, new) and sets how the device
// treats newly seen ones.
#include "HvPage.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTriggeredList;
class HvVisibleList;
class QTreeWidgetItem;
class TFM_Waiting;
namespace Ui {
class FM_RogueAP;
}

class TFM_RogueAP : public HvPage {
    Q_OBJECT
public:
    explicit TFM_RogueAP(QWidget* parent = nullptr);
    ~TFM_RogueAP() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

    // The classes in the order of the Set buttons.
    enum Class { Valid, Neighborhood, Rogue, New };

private:
    void FormCreate();
    void Btn_DetectClick();
    void CB_OperatorTypeChange();
    void CheckBox_SelectAllClick();
    void Btn_ApplyClick();
    void ClassifyChecked(Class to);
    void ClassifySelected(Class to);
    void ClassifyRows(Class to, const QList<QTreeWidgetItem*>& rows);
    void Rescan(const QString& note);
    void ScanDone(int code);
    void LockControls(bool locked);
    void FollowFilter();

    std::unique_ptr<Ui::FM_RogueAP> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> trigger_;
    std::unique_ptr<HvSNMPRequest2Edits> survey_;
    std::array<std::unique_ptr<HvSNMPRequest2Edits>, 4> classes_;
    std::unique_ptr<HvSNMPRequest2Edits> policy_;
    std::unique_ptr<HvVisibleList> visible_;
    HvTriggeredList* scan_ = nullptr;
    std::unique_ptr<TFM_Waiting> note_;
    QString filter_ = QStringLiteral("all");
};
