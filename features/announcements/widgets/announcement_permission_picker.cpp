#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_permission_picker.h"

#include "common/dashboard/app_selectable_list_row.h"
#include "common/widgets/app_list_divider.h"
#include "core/localization/label_translation.h"
#include "features/announcements/constants/announcement_page_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::announcements {

AnnouncementPermissionPicker::AnnouncementPermissionPicker(const QStringList &selected,
                                                           std::function<void(const QString &)> onToggle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("announcementPermissionPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *hint = new QLabel;
    hint->setObjectName(QStringLiteral("announcementSelectPermissionsHint"));
    hint->setWordWrap(true);
    hint->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    VyrelThemeScope::translateLabel(hint, QStringLiteral("announcement_select_permissions_hint"));
    VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
    column->addWidget(hint);
    column->addSpacing(4);
    bool first = true;
    for (const AnnouncementPageConstants::PermissionEntry &entry : AnnouncementPageConstants::permissions()) {
        const QString flag = QString::fromLatin1(entry.flagName);
        AppSelectableListRow::Options row;
        row.title = LabelTranslation::translate(QString::fromLatin1(entry.labelKey));
        row.selected = selected.contains(flag);
        row.innerInsets = QMargins(0, 10, 0, 10);
        row.onTap = [onToggle, flag] { onToggle(flag); };
        auto *widget = new AppSelectableListRow(row);
        widget->setObjectName(QStringLiteral("announcementPermissionRow_") + flag);
        if (!first) {
            auto *line = new AppListDivider;
            column->addWidget(line);
        }
        first = false;
        column->addWidget(widget);
    }
}

} // namespace features::announcements
