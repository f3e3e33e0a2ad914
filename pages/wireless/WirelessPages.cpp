// SPDX-License-Identifier: GPL-3.0-or-later
#include "WirelessPages.h"

#include "TFM_FilterMACACL.h"
#include "TFM_LanCfg.h"
#include "TFM_MultiSSIDNewForm.h"
#include "TFM_Performace.h"
#include "TFM_WLANPart.h"
#include "TFM_Wirless.h"

// Builds the table once, on the first call, as a function-local static and returns that same
// vector on every later call. Each entry pairs a page type with a handler-name string.
const std::vector<HvPageInfo>& WirelessPages() {
    // One page a line, in menu order.
    // clang-format off
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Wirless>("hWirelessBand1Click"),
        HvPageInfo::Of<TFM_LanCfg>("hLan1Click"),
        HvPageInfo::Of<TFM_Performace>("adPerformance1Click"),
        HvPageInfo::Of<TFM_FilterMACACL>("Mac1Click"),
        HvPageInfo::Of<TFM_WLANPart>("WLANPartition1Click"),
        HvPageInfo::Of<TFM_MultiSSIDNewForm>("Ad_MultiSSIDClick"),
    };
    // clang-format on
    return pages;
}
