#include "NetworkPages.h"

const std::vector<HvPageInfo>& NetworkPages() {
    static const std::vector<HvPageInfo> pages = {};
    return pages;
}
