// Every registered page, and the shell's dialogs, carry the names their form and controls are
// known by. Each registered page needs its row here: the names copied from its description,
// not from its form.
#include "ModulePages.h"
#include "PageFixture.h"
#include "TFM_Waiting.h"

#include <QDialog>

#include <map>
#include <vector>

using namespace tarvo::test;

namespace {

// A page's expected object name and the names of the children that have to be found on it.
struct FormNames {
    const char* form;
    std::vector<const char*> controls;
};

// Menu handler -> form name and control names.
const std::map<QString, FormNames>& Expected() {
    // Looked up only by the handler of a registered page; a row whose handler is not registered is
    // never checked.
    static const std::map<QString, FormNames> names = {
        {"Information1Click",
         {"FM_Information", {"Ed_SD", "Ed_SO", "Ed_SU", "Ed_SC", "Ed_SN", "Ed_SL", "Btn_Re", "Btn_Sa", "StatusBar"}}},
        {"stEthernet1Click",
         {"FM_DevInfo",
          {"Ed_Firmware",
           "Ed_Mac",
           "LAB_Primary",
           "Lab_Seccondary1",
           "Lab_Seccondary2",
           "Lab_Seccondary7",
           "Ed_IPaddr",
           "Ed_SubMask",
           "Ed_Gate",
           "Ed_SSID",
           "Ed_Channel",
           "Ed_DRate",
           "Ed_Sec",
           "Ed_Array",
           "Ed_Role",
           "Ed_Location",
           "CB_Authentication",
           "CB_Encryption",
           "CB_CipherType",
           "CB_WepKeyEntryMethod",
           "CB_Band",
           "Cbox_Role",
           "ED_Key",
           "StatusBar"}}},
        {"hWirelessBand1Click",
         {"FM_Wirless",
          {"Ed_SSID",
           "CB_SsidBroadcast",
           "Ed_Channel",
           "Ed_ChanListA",
           "CB_AuSc",
           "CB_APMode",
           "CB_Band",
           "CB_ChannelWidth",
           "Ed_APModeChange",
           "CB_LimitVidStatus",
           "CB_VlanStatus",
           "ED_IndoorWdsChannelList",
           "ED_IndoorChannelList",
           "ED_OutdoorChannelList",
           "ED_Country",
           "CB_App",
           "Ed_BaseChannel",
           "CB_WMode1",
           "CB_WMode2",
           "CB_MultEnable",
           "CB_Applicaiton",
           "CB_Chanal",
           "CB_SecurityMode",
           "Bt_Apply",
           "Bt_Refresh",
           "Bt_Close",
           "StatusBar",
           "CB_dot11Authentication",
           "CB_DefaultKey",
           "CB_dot11Encryption",
           "CB_KeyType1",
           "CB_KeyType2",
           "CB_KeyType3",
           "CB_KeyType4",
           "Ed_Key1",
           "Ed_Key2",
           "Ed_Key3",
           "Ed_Key4",
           "CB_WepEncryp1",
           "CB_WepEncryp2",
           "CB_WepEncryp3",
           "CB_WepEncryp4",
           "Ed_ConfirmKey",
           "Ed_Passphrase",
           "CB_Clipher",
           "Ed_UpdateInterval",
           "CB_AutoRekeyType",
           "CB_TimeWeek",
           "Ed_TimeStart",
           "Ed_TimeInterval",
           "Ed_AutoRekeyPassphrase",
           "Ed_ConfirmPass",
           "CB_CipherType",
           "CB_TimeHour",
           "CB_TimeSec",
           "CB_WPAMode",
           "CB_NetProtect",
           "Edt_RadiusServer",
           "Edt_RadiusPort",
           "Edt_RadiusSecret",
           "Edt_BackRadiusServer",
           "Edt_BackRadiusPort",
           "Edt_BackRadiusSecret",
           "CB_AccountMode",
           "Edt_AccountServer",
           "Edt_AccountPort",
           "Edt_AccountSecret",
           "Edt_BackAccountServer",
           "Edt_BackAccountPort",
           "Edt_BackAccountSecret",
           "Cbox_RadiusSer",
           "Ed_Update2",
           "Ed_ReMAddra0",
           "Ed_ReMAddra1",
           "Ed_ReMAddra2",
           "Ed_ReMAddra3",
           "Ed_ReMAddra4",
           "Ed_ReMAddra5",
           "Ed_ReMAddra6",
           "Ed_ReMAddra7",
           "Lv_RemoteMac",
           "CB_RemoveMac",
           "CB_SiteScan",
           "LV_ClientSiteServey",
           "CB_WdsSiteScan",
           "LV_WdsSiteServey",
           "Cbox_Status",
           "Cbox_CloneScan",
           "Cbox_MacSource",
           "Ed_CloneMac",
           "LV_MacClone",
           "SiteScan",
           "Bt_CloneScan"}}},
        {"tSystem1Click",
         {"FM_Sytem",
          {"Button1", "Button2", "Bt_LanguageClear", "StatusBar", "CB_Restart", "CB_Restore", "Cbox_LanguagePack"}}},
        {"About1Click", {"AboutForm", {"Label1", "Label2", "La_FwVer", "Label4", "BT_Ok"}}},
    };
    // A reference to the static map, valid for the rest of the program.
    return names;
}

class FormNamesTest : public PageTest {};

// For each registered page: its row has to exist, its object name has to match exactly, and each
// listed name has to be found among its descendants.
TEST_F(FormNamesTest, EveryRegisteredPageCarriesItsNames) {
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        const auto expected = Expected().find(info.handler);
        // A missing row stops the test here, before that page is created.
        ASSERT_NE(expected, Expected().end()) << "no names listed for this page";
        // Not shown: names exist as soon as the page is built. The page is deleted at the end of
        // each iteration.
        std::unique_ptr<QDialog> page(info.create(&Main()));
        EXPECT_TRUE(BindingsSettle());
        EXPECT_EQ(page->objectName(), QString::fromLatin1(expected->second.form));
        // findChild searches all descendants and accepts any QObject, so only presence is checked,
        // not the kind of object or whether the name occurs more than once.
        for (const char* name : expected->second.controls)
            EXPECT_NE(page->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << "no " << name;
    }
}

// A plain test without the PageTest fixture: the dialog is built on the stack with no parent
// window and is destroyed when the test ends.
TEST(FormNames, WaitingDialogCarriesItsNames) {
    TFM_Waiting waiting;
    // The expected names include "Timer1", which is checked in the same way as the widgets.
    ExpectNames(&waiting, "FM_Waiting", {"Label1", "La_Time", "seconds", "Label2", "Label3", "Ed_Reboot", "Timer1"});
}

}  // namespace
