// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulePages.h"

#include "HvTftpVars.h"
#include "MaintenancePages.h"
#include "NetworkPages.h"
#include "SecurityPages.h"
#include "StatusPages.h"
#include "TAboutForm.h"
#include "TFM_Sytem.h"
#include "TMainForm.h"
#include "WirelessPages.h"

// The vector is filled on the first call only, so the handler and factory of each page, and each
// group's own list, are read then and never again.
const std::vector<HvPageInfo>& ModulePages() {
    static const std::vector<HvPageInfo> pages = [] {
        std::vector<HvPageInfo> all = {
            HvPageInfo::Of<TFM_Sytem>("tSystem1Click"),
            HvPageInfo::Of<TAboutForm>("About1Click"),
        };
        // The groups are added after the two pages listed first and in this order, so the list
        // runs System, About, then the status, wireless, network, security and maintenance pages.
        for (const auto* group :
             {&StatusPages(), &WirelessPages(), &NetworkPages(), &SecurityPages(), &MaintenancePages()})
            all.insert(all.end(), group->begin(), group->end());
        return all;
    }();
    return pages;
}

std::vector<const HvSNMPVarDef*> SharedVarTables() {
    return {kTftpParameterVars, kTftpCommandVars, kUpgradeCommandVars};
}

// Each call hands every page's handler and factory to the main window; it reads ModulePages, so
// the menu and the tests see the same list.
void RegisterModulePages() {
    for (const HvPageInfo& page : ModulePages())
        TMainForm::RegisterPage(page.handler, page.create);
}
