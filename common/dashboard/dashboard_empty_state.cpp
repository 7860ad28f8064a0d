/*
 * Builds a centred column of icon, title and message whose texts are bound to translation keys and
 * whose colours come from the theme. Layout and texts are set once in the constructor; colours and
 * fonts are applied only in the theme callback.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_empty_state.h"

#include "common/widgets/vyrel_text_label.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace common {

DashboardEmptyState::DashboardEmptyState(const AppIconData &icon, const QString &titleKey,
                                         const QString &messageKey, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // Pairs with the stretch at the end: equal shares above and below keep the group in the
    // vertical middle.
    column->addStretch(1);
    auto *glyph = new AppDuziva(icon, 56);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *titleLabel = new QLabel;
    VyrelThemeScope::translateLabel(titleLabel, titleKey);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(8);
    auto *message = new QLabel;
    VyrelThemeScope::translateLabel(message, messageKey);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addStretch(1);
    // The captured pointers belong to children of this widget, which is also the one the callback
    // is registered for. A new coloured part has to be styled in here to follow a theme change.
    VyrelThemeScope::followTheme(this, [glyph, titleLabel, message] {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        glyph->setColor(colors.mutedForeground);
        applyVyrelTextStyle(titleLabel,
                            VyrelTextStyle{AppFonts::family(), 15, 600, colors.foreground});
        applyVyrelTextStyle(message,
                            VyrelTextStyle{AppFonts::family(), 13, 400, colors.mutedForeground});
    });
}

} // namespace common
