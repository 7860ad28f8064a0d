#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace features::announcements {

// The users a manager can address one by one: a hint and one selectable row per user, or a
// note that nobody can be chosen.
class AnnouncementUserPicker : public QWidget {
    Q_OBJECT

public:
    AnnouncementUserPicker(const QList<auth::AppUser> &users, const QStringList &selectedIds,
                           std::function<void(const QString &userId)> onToggle, QWidget *parent = nullptr);
};

} // namespace features::announcements
