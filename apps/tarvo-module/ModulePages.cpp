/*
 * Maps two menu-item names to factories that the main window calls to build each page on a parent
 * widget.
 */
#include "ModulePages.h"

#include "TFM_DevInfo.h"
#include "TFM_Information.h"
#include "TMainForm.h"

void RegisterModulePages() {
    TMainForm::RegisterPage(QStringLiteral("Information1Click"), [](QWidget* p) { return new TFM_Information(p); });
    TMainForm::RegisterPage(QStringLiteral("stEthernet1Click"), [](QWidget* p) { return new TFM_DevInfo(p); });
}
