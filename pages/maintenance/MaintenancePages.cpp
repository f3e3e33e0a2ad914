// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaintenancePages.h"

#include "TFM_Admin2.h"
#include "TFM_CfgFile.h"
#include "TFM_Firmware.h"
#include "TFM_Time.h"

const std::vector<HvPageInfo>& MaintenancePages() {
    // Built on the first call and returned by reference after that; each entry pairs a page type
    // with a click name, in this order.
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Admin2>("tAdmin1Click"),
        HvPageInfo::Of<TFM_Firmware>("Firmware1Click"),
        HvPageInfo::Of<TFM_Time>("TimeClick"),
        HvPageInfo::Of<TFM_CfgFile>("tUpdate1Click"),
    };
    return pages;
}
