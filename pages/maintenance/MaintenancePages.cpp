#include "MaintenancePages.h"

const std::vector<HvPageInfo>& MaintenancePages() {
    static const std::vector<HvPageInfo> pages = {};
    return pages;
}
