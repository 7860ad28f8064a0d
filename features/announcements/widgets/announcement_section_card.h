#pragma once

#include "common/dashboard/dashboard_section_card.h"
#include "features/features_namespace.h"

namespace features::announcements {

// The announcement pages group their content as every settings group does.
using AnnouncementSectionCard = DashboardSectionCard;

} // namespace features::announcements
