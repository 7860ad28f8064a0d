#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_user_picker.h"

#include "common/dashboard/app_selectable_list_row.h"
#include "common/widgets/app_list_divider.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

QLabel *secondaryText(const QString &key, const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    VyrelThemeScope::translateLabel(label, key);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

AnnouncementUserPicker::AnnouncementUserPicker(const QList<auth::AppUser> &users, const QStringList &selectedIds,
                                               std::function<void(const QString &)> onToggle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("announcementUserPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    if (users.isEmpty()) {
        column->addWidget(secondaryText(QStringLiteral("announcement_select_users_empty"),
                                        QStringLiteral("announcementSelectUsersEmpty")));
        return;
    }
    column->addWidget(secondaryText(QStringLiteral("announcement_select_users_hint"), QStringLiteral("announcementSelectUsersHint")));
    column->addSpacing(4);
    for (qsizetype i = 0; i < users.size(); ++i) {
        const auth::AppUser &user = users.at(i);
        AppSelectableListRow::Options row;
        const QString name = user.name().trimmed();
        row.title = name.isEmpty() ? user.email() : name;
        row.subtitle = name.isEmpty() ? QString() : user.email();
        row.selected = selectedIds.contains(user.id());
        row.innerInsets = QMargins(0, 10, 0, 10);
        row.onTap = [onToggle, id = user.id()] { onToggle(id); };
        auto *widget = new AppSelectableListRow(row);
        widget->setObjectName(QStringLiteral("announcementUserRow_") + user.id());
        if (i > 0)
            column->addWidget(new AppListDivider);
        column->addWidget(widget);
    }
}

} // namespace features::announcements
