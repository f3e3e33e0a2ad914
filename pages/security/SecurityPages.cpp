#include "SecurityPages.h"

#include "TFM_RogueAP.h"

const std::vector<HvPageInfo>& SecurityPages() {
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_RogueAP>("Intrusion1Click"),
    };
    return pages;
}
