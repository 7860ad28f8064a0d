/*
 * Shows a confirm dialog and reports the answer as a future bool. The texts are settled first,
 * then a route is made whose builder calls buildBody(); the buttons close that route with true or
 * false, and the route's result is finally narrowed to a bool. The `destructive` flag picks both
 * the confirm button's kind and the button that Enter presses.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace common {

namespace {

// Builds the dialog's column of title, message, confirm and cancel. Colours and fonts are read
// from the theme once, here, so the labels keep them for as long as the dialog is open.
QWidget *buildBody(VyrelDialogRoute *route, const AppIconData &icon, const QString &confirmLabel,
                   const QString &title, const QString &message, bool destructive)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *titleLabel = new QLabel(title, body);
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    titleLabel->setFont(theme.typography.large().font());
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(12);

    auto *messageLabel = new QLabel(message, body);
    messageLabel->setObjectName(QStringLiteral("confirmMessage"));
    messageLabel->setFont(theme.typography.p().font());
    messageLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.colors.mutedForeground.name()));
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    column->addSpacing(12);

    // The value passed to close() is what the caller's future is made from: true here, false from
    // the cancel button.
    auto confirm = [route] { route->close(true); };
    // Held as a plain widget because the two branches make different classes. Both must be a
    // QAbstractButton, or the cast below gives null and an ordinary question has no default
    // button.
    QWidget *confirmButton = nullptr;
    if (destructive) {
        auto *b = new AppDestructiveSecondaryButton(confirm, confirmLabel, icon, body);
        b->setExpanded(true);
        confirmButton = b;
    } else {
        auto *b = new AppPrimaryButton(confirm, confirmLabel, icon, false, body);
        b->setExpanded(true);
        confirmButton = b;
    }
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    column->addWidget(confirmButton);
    column->addSpacing(8);
    auto *cancel = new AppSecondaryButton([route] { route->close(false); },
                                          LabelTranslation::translate(QStringLiteral("cancel")),
                                          std::nullopt, false, true, 44, body);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    column->addWidget(cancel);
    // Enter answers as a desktop dialog does: yes to an ordinary question, no to a destructive
    // one, where a stray Enter must not delete anything.
    AppKeyboard::setDefaultButton(destructive ? cancel : qobject_cast<QAbstractButton *>(confirmButton), body);
    return body;
}

} // namespace

QFuture<bool> showAppActionConfirmSheet(QWidget *context, const AppIconData &icon,
                                        const QString &confirmLabelKey, const QString &titleKey,
                                        const QString &confirmKey,
                                        const std::optional<QString> &confirmText,
                                        bool destructive)
{
    // Started without waiting, so the dialog is not held up by the haptics. The lambda captures
    // nothing, so the coroutine can outlive it.
    [](void) -> QCoro::Task<> { co_await AppHaptics::warning(); }();
    const QString title = LabelTranslation::translate(titleKey);
    // Presence decides, not content: an empty `confirmText` still wins over `confirmKey`.
    const QString message = confirmText ? *confirmText : LabelTranslation::translate(confirmKey);
    const QString label = LabelTranslation::translate(confirmLabelKey);
    // Captures by copy, since the builder may run after this function has returned and its
    // reference parameters, such as `icon`, are gone.
    auto *route = new VyrelDialogRoute([=](VyrelDialogRoute *r) {
        return buildBody(r, icon, label, title, message, destructive);
    });
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // A null context, or one with no navigator of its own, falls back to the application's
    // navigator.
    if (!navigator)
        navigator = NavigationService::navigator();
    QFuture<QVariant> result;
    if (navigator) {
        result = navigator->push(route);
    } else {
        // No navigator takes the route over here, so it is deleted by hand, and its future has to
        // be fetched before that.
        result = route->result();
        delete route;
    }
    // A dismissal carries no value and reads as false.
    return result.then([](const QVariant &v) { return v.isValid() && v.toBool(); });
}

} // namespace common
