#include "SecurityPages.h"

const std::vector<HvPageInfo>& SecurityPages() {
    static const std::vector<HvPageInfo> pages = {};
    return pages;
}
