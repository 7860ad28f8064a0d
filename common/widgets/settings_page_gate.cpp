/*
 * Turns a user away from a settings page with a message, either before the page is pushed or after
 * it was built.
 */
#include "common/common_namespace.h"
#include "common/widgets/settings_page_gate.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>

namespace common {

bool SettingsPageGate::refuse(QWidget *page, bool allowed, const QString &messageKey)
{
    if (allowed)
        return false;
    // Deferred because a page may call this from its own constructor, before it can be closed.
    // With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, page, [page, messageKey] {
        AppSnackBar::show(page, LabelTranslation::translate(messageKey), AppSnackBarType::alert);
        AppNavigator::popRouteOf(page);
    });
    return true;
}

QCoro::Task<void> SettingsPageGate::open(QWidget *context, bool allowed, QString messageKey, std::function<QWidget *()> build)
{
    if (!allowed) {
        AppSnackBar::show(context, LabelTranslation::translate(messageKey), AppSnackBarType::alert);
        co_return;
    }
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // Without a navigator the task completes and `build` is not run here.
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(new AppPageRoute(std::move(build)));
    co_await closed;
}

} // namespace common
