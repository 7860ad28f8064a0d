#pragma once

#include "common/common_namespace.h"
#include "common/lists/app_refresh_indicator.h"
#include "ui/theme/app_icon_data.h"

#include <QWidget>

namespace common {

// Shown instead of an empty list: an icon, a title and a message, centred in the space of the
// list and still pullable (or refreshable with F5) to look again.
class AppVyrelListEmptyState : public QWidget {
    Q_OBJECT

public:
    AppVyrelListEmptyState(const AppIconData &icon, const QString &titleKey,
                           const QString &messageKey, AppRefreshIndicator::RefreshAction onRefresh,
                           QWidget *parent = nullptr);

    AppRefreshIndicator *refreshIndicator() const { return indicator_; }

private:
    AppRefreshIndicator *indicator_;
};

} // namespace common
