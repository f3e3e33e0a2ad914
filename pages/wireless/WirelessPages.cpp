#include "WirelessPages.h"

#include "TFM_LanCfg.h"
#include "TFM_Performace.h"
#include "TFM_WLANPart.h"
#include "TFM_Wirless.h"

const std::vector<HvPageInfo>& WirelessPages() {
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Wirless>("hWirelessBand1Click"),
        HvPageInfo::Of<TFM_LanCfg>("hLan1Click"),
        HvPageInfo::Of<TFM_Performace>("adPerformance1Click"),
        HvPageInfo::Of<TFM_WLANPart>("WLANPartition1Click"),
    };
    return pages;
}
