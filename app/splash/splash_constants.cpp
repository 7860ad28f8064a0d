/*
 * Gives a splash notice its look: font and colour for the message, then a column with the action
 * below it.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_constants.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

void SplashConstants::arrangeNotice(QWidget *notice, QLabel *message, QWidget *action)
{
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(AppFonts::atPoints(kNoticePointSize, QFont::Normal));
    VyrelThemeScope::followTheme(message, [message] {
        message->setStyleSheet(QStringLiteral("color: %1;").arg(VyrelThemeScope::current().colors.mutedForeground.name()));
    });
    // The notice must not have a layout yet, since Qt refuses a second one. The widgets added
    // become its children.
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(message);
    column->addSpacing(kNoticeMessageButtonGap);
    column->addWidget(action, 0, Qt::AlignHCenter);
}

} // namespace app
