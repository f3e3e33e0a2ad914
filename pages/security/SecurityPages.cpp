// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecurityPages.h"

#include "TFM_APArray.h"
#include "TFM_ARPSpoofing.h"
#include "TFM_RogueAP.h"
#include "TFM_Scheduling.h"

const std::vector<HvPageInfo>& SecurityPages() {
    // This is a function-local static, built on the first call. ModulePages appends these four
    // pages in this order as the security group.
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_RogueAP>("Intrusion1Click"),
        HvPageInfo::Of<TFM_Scheduling>("Scheduling1Click"),
        HvPageInfo::Of<TFM_APArray>("mniAPArray1Click"),
        HvPageInfo::Of<TFM_ARPSpoofing>("ARPSpoofingPreventionSettings1Click"),
    };
    return pages;
}
