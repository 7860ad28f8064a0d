#include "features/announcements/constants/announcement_page_constants.h"

namespace features::announcements {

const std::array<AnnouncementPageConstants::PermissionEntry, 8> &AnnouncementPageConstants::permissions()
{
    static const std::array<PermissionEntry, 8> table{{
        {"isManager", "role_manager"},
        {"viewAllRecords", "role_view_all"},
        {"viewFinancialRecords", "role_view_financial"},
        {"createQuotes", "role_create_quotes"},
        {"createOrders", "role_create_orders"},
        {"approveOrders", "role_approve_orders"},
        {"enterProductionStages", "role_enter_production"},
        {"enterAssemblyAndDelivery", "role_enter_assembly"},
    }};
    return table;
}

QString AnnouncementPageConstants::permissionLabelKey(const QString &flagName)
{
    for (const PermissionEntry &entry : permissions()) {
        if (flagName == QLatin1String(entry.flagName))
            return QString::fromLatin1(entry.labelKey);
    }
    return flagName;
}

} // namespace features::announcements
