#include "WirelessPages.h"

const std::vector<HvPageInfo>& WirelessPages() {
    static const std::vector<HvPageInfo> pages = {};
    return pages;
}
