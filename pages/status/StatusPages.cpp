#include "StatusPages.h"

#include "TFM_DevInfo.h"
#include "TFM_Information.h"

const std::vector<HvPageInfo>& StatusPages() {
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Information>("Information1Click"),
        HvPageInfo::Of<TFM_DevInfo>("stEthernet1Click"),
    };
    return pages;
}
