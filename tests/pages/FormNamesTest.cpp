// The forms of the shell carry the names their controls are known by.
#include "PageFixture.h"
#include "TAboutForm.h"
#include "TFM_Sytem.h"
#include "TFM_Waiting.h"

using namespace tarvo::test;

namespace {

TEST(FormNames, ShellFormsCarryTheirControlNames) {
    HvScriptedDialogs dialogs;
    TFM_Sytem system;
    ExpectNames(
        &system, "FM_Sytem",
        {"Button1", "Button2", "Bt_LanguageClear", "StatusBar", "CB_Restart", "CB_Restore", "Cbox_LanguagePack"});
    TFM_Waiting waiting;
    ExpectNames(&waiting, "FM_Waiting", {"Label1", "La_Time", "seconds", "Label2", "Label3", "Ed_Reboot", "Timer1"});
    TAboutForm about;
    ExpectNames(&about, "AboutForm", {"Label1", "Label2", "La_FwVer", "Label4", "BT_Ok"});
}

}  // namespace
