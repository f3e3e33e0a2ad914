// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusPages.h"

#include "TClientInformation.h"
#include "TFM_DevInfo.h"
#include "TFM_Information.h"
#include "TFM_StatWLAN.h"
#include "TFM_Static.h"
#include "TFM_WDSInfo.h"
#include "TLogForm.h"
#include "TLogSetForm.h"

// The vector is built on the first call only, and the same one is returned on every later call.
// Each entry ties a page class to its string, in the order listed.
const std::vector<HvPageInfo>& StatusPages() {
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Information>("Information1Click"),
        HvPageInfo::Of<TFM_DevInfo>("stEthernet1Click"),
        HvPageInfo::Of<TClientInformation>("Client1Click"),
        HvPageInfo::Of<TFM_WDSInfo>("WDSInformation1Click"),
        HvPageInfo::Of<TFM_Static>("Ethernet1Click"),
        HvPageInfo::Of<TFM_StatWLAN>("WLAN1Click"),
        HvPageInfo::Of<TLogForm>("ViewLog1Click"),
        HvPageInfo::Of<TLogSetForm>("LogSettings1Click"),
    };
    return pages;
}
