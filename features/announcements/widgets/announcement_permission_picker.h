#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace features::announcements {

// The eight permissions whose holders an announcement can address, in the picker's fixed order.
class AnnouncementPermissionPicker : public QWidget {
    Q_OBJECT

public:
    AnnouncementPermissionPicker(const QStringList &selected, std::function<void(const QString &flagName)> onToggle,
                                 QWidget *parent = nullptr);
};

} // namespace features::announcements
