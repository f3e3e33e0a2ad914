// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkPages.h"

#include "TFM_DHCP.h"
#include "TFM_QosSetting.h"
#include "TFM_VlanSetting.h"

const std::vector<HvPageInfo>& NetworkPages() {
    // The list is built once, on the first call, and then returned every time; each entry is made
    // from a page type and a name string, in menu order.
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_DHCP>("DHCPServer1Click"),
        HvPageInfo::Of<TFM_QosSetting>("QosSetting1Click"),
        HvPageInfo::Of<TFM_VlanSetting>("VlanSetting1Click"),
    };
    return pages;
}
