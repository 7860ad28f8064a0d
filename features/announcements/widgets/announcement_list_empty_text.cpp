/*
 * Sets up a centred, wrapping label in the muted colour whose text comes from a translation key;
 * the key is also stored, so callers can ask which message is shown.
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_list_empty_text.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace features::announcements {

AnnouncementListEmptyText::AnnouncementListEmptyText(const QString &key, QWidget *parent)
    : QLabel(parent)
    , key_(key)
{
    setObjectName(QStringLiteral("announcementEmptyText"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(8, 16, 8, 16);
    VyrelThemeScope::translateLabel(this, key);
    VyrelThemeScope::colorLabel(this, &VyrelColorScheme::mutedForeground);
}

} // namespace features::announcements
