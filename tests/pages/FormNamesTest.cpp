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

struct FormNames {
    const char* form;
    std::vector<const char*> controls;
};

// Menu handler -> form name and control names.
const std::map<QString, FormNames>& Expected() {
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
        {"tSystem1Click",
         {"FM_Sytem",
          {"Button1", "Button2", "Bt_LanguageClear", "StatusBar", "CB_Restart", "CB_Restore", "Cbox_LanguagePack"}}},
        {"About1Click", {"AboutForm", {"Label1", "Label2", "La_FwVer", "Label4", "BT_Ok"}}},
    };
    return names;
}

class FormNamesTest : public PageTest {};

TEST_F(FormNamesTest, EveryRegisteredPageCarriesItsNames) {
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        const auto expected = Expected().find(info.handler);
        ASSERT_NE(expected, Expected().end()) << "no names listed for this page";
        std::unique_ptr<QDialog> page(info.create(&Main()));
        EXPECT_TRUE(BindingsSettle());
        EXPECT_EQ(page->objectName(), QString::fromLatin1(expected->second.form));
        for (const char* name : expected->second.controls)
            EXPECT_NE(page->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << "no " << name;
    }
}

TEST(FormNames, WaitingDialogCarriesItsNames) {
    TFM_Waiting waiting;
    ExpectNames(&waiting, "FM_Waiting", {"Label1", "La_Time", "seconds", "Label2", "Label3", "Ed_Reboot", "Timer1"});
}

}  // namespace
