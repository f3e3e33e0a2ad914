#include "MaintenancePages.h"

#include "TFM_Admin2.h"

const std::vector<HvPageInfo>& MaintenancePages() {
    static const std::vector<HvPageInfo> pages = {
        HvPageInfo::Of<TFM_Admin2>("tAdmin1Click"),
    };
    return pages;
}
