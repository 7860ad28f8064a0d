/*
 * Pushes a route with a single centred message and no way to dismiss it. show() looks for a
 * navigator from the context, then for the application's own, and completes at once if there is
 * neither; otherwise it waits for the route to close.
 */
#include "app/app_namespace.h"
#include "app/widgets/app_update_required_dialog.h"

#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// The route is ignored because nothing in the body closes it; the parameter lets show() hand this
// function straight to the route as its builder.
QWidget *AppUpdateRequiredDialog::buildBody(VyrelDialogRoute *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("AppUpdateRequiredDialog"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    // Rich text is used for the line height, so the translation is escaped first: a "<" in it
    // would otherwise be read as the start of a tag.
    auto *message = new QLabel(QStringLiteral("<p style=\"line-height:145%\">%1</p>").arg(
        LabelTranslation::translate(QStringLiteral("app_update_required_message")).toHtmlEscaped()));
    message->setObjectName(QStringLiteral("updateRequiredMessage"));
    QFont font = AppFonts::atPoints(13);
    message->setFont(font);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
    column->addWidget(message);
    return body;
}

QCoro::Task<void> AppUpdateRequiredDialog::show(QWidget *context)
{
    AppNavigator *navigator = context ? AppNavigator::of(context, true) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator)
        co_return;
    // Not dismissible: neither the barrier nor the back action closes it.
    QFuture<QVariant> closed = navigator->push(new VyrelDialogRoute(&AppUpdateRequiredDialog::buildBody, false));
    co_await closed;
}

} // namespace app
