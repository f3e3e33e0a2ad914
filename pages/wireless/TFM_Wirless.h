// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Home \ Wireless: the radio's settings and security, the WDS remote access points, the
// site survey and the wireless MAC clone. The operating mode and the band decide which
// sections, channels, security modes, ciphers and channel widths are offered; Save writes
// a sequence of groups chosen by mode and security.
#include "HvPage.h"

#include <array>
#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvSecurityEditor;
class HvSteps;
class HvSurveyChart;
class HvTriggeredList;
class HvVisibleList;
class QComboBox;
class QLineEdit;
class QTreeWidgetItem;
namespace Ui {
class FM_Wirless;
}

class TFM_Wirless : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Wirless(QWidget* parent = nullptr);
    ~TFM_Wirless() override;
    static std::vector<const HvSNMPVarDef*> VarTables();

    // Save, Refresh, Close and Scan refuse while the page reads, writes or surveys.
    bool Busy() const;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Construction and the read sequence (Refresh runs it again with the requests kept).
    void FormCreate();
    void CreateRequests();
    void ReadSequence();
    void ReadDone(bool ok, bool silent);
    void Bt_RefreshClick();
    void Refresh();

    // Radio settings.
    void ApplicationList();
    void CB_ApplicaitonChange();
    void CB_BandChange();
    void CB_APModeChange();
    void CB_AuScClick();
    void CB_ChanalChange();
    void FillChannels();
    void ChannelWidthRule();
    void UpdateVisibility();
    void CountryLayout();
    void EditLimits();
    void UpdatePreview();
    QString Mode() const;
    int ModeValue() const;
    bool MultiSsid() const;

    // Security.
    void SecurityRead();
    void CB_SecurityModeChange();
    void CB_AutoRekeyTypeChange();
    void CB_NetProtectChange();
    void Cbox_RadiusSerChange();
    QString SecurityCaptionAfterSave() const;

    // WDS, site survey, MAC clone.
    void RemoteListRead();
    void WdsReadOnlyRule();
    void SiteScanClick();
    void SurveyRowClick(QTreeWidgetItem* row, bool client);
    void OfferBssid(const QString& bssid);
    void UpdateChart();
    void CloneRead();
    void Cbox_StatusChange();
    void Cbox_MacSourceChange();
    void Bt_CloneScanClick();
    void LV_MacCloneClick(QTreeWidgetItem* row);

    // Save.
    void Bt_ApplyClick();
    bool Validate();
    void PlanWrites();
    void CloneWrites(bool again);
    void SaveDone(bool ok, const QString& failed, const QStringList& written);
    void SetButtons();

    std::unique_ptr<Ui::FM_Wirless> ui_;
    HvSteps* steps_ = nullptr;
    HvSecurityEditor* security_ = nullptr;
    std::unique_ptr<HvSurveyChart> chart_;

    std::unique_ptr<HvSNMPRequest2Edits> modeStatus_, adminLimit_, vlanStatus_, indoorWdsList_, indoorList_,
        outdoorList_, country_, application_, basic_, baseChannel_, wifiMode24_, wifiMode5_, multiSsid_,
        authentication_, passphrase_, radius_, wdsAdd_, remoteList_, deleteAll_, clientRefresh_, clientSurvey_,
        wdsRefresh_, wdsSurvey_, cloneStatus_, cloneRefresh_, cloneSource_, cloneList_;
    std::array<std::unique_ptr<HvSNMPRequest2Edits>, 4> wepKeys_;
    HvSNMPRequest2Edits* wifiMode_ = nullptr;  // the band's, chosen at each read
    std::unique_ptr<HvVisibleList> clientList_, wdsList_, cloneVisible_;
    HvTriggeredList* clientScan_ = nullptr;
    HvTriggeredList* wdsScan_ = nullptr;
    HvTriggeredList* cloneScan_ = nullptr;

    // Page state.
    bool created_ = false;
    bool reading_ = false;
    bool saving_ = false;
    bool shown_ = false;
    QString loadedApMode_;
    int loadedBroadcast_ = -1;
    int loadedChannelIndex_ = -1;
    int loadedBand_ = -1;
    QString loadedGroupInterval_;
    bool use11n_ = true;
    bool vlanWarned_ = false;
    int loadedAuthIndex_ = -1;
    QString loadedSecurity_;
    int loadedCipherIndex_ = -1;
    struct Rekey {
        QString type, week, start, interval, group;
        bool operator==(const Rekey&) const = default;
    } loadedRekey_;
    // The security last chosen in each WDS mode; -1 until the user chooses one there.
    int wdsApSecurityIndex_ = -1;
    int wdsSecurityIndex_ = -1;
    QString modeChangeLine_;  // the one line a Save that changes the mode starts with
};
