/*
 * Puts a question between a page and its removal from the navigator. Once the widget is on a
 * route, it installs a pop interceptor there. A pop with unsaved changes is refused, and a
 * detached coroutine then asks the user and leaves, saves or stays.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"

#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/settings/widgets/settings_unsaved_changes_sheet.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

SettingsUnsavedChangesGuard::SettingsUnsavedChangesGuard(HasChanges hasChanges, SaveAction save, QWidget *child,
                                                         QWidget *parent)
    : QWidget(parent)
    , hasChanges_(std::move(hasChanges))
    , save_(std::move(save))
    , child_(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
}

SettingsUnsavedChangesGuard::~SettingsUnsavedChangesGuard() = default;

bool SettingsUnsavedChangesGuard::event(QEvent *event)
{
    // The route exists only once the page is on a navigator.
    if (!installed_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        installOnRoute();
    return QWidget::event(event);
}

void SettingsUnsavedChangesGuard::installOnRoute()
{
    // Without a route installed_ stays false, so the next show or parent change tries again.
    AppRoute *route = AppRoute::of(this);
    if (!route)
        return;
    installed_ = true;
    // The QPointer turns null when the guard is destroyed, and the interceptor then lets the pop
    // through.
    const QPointer<SettingsUnsavedChangesGuard> self(this);
    route->setPopInterceptor([self] {
        if (!self || !self->hasChanges())
            return true;
        // The interceptor has to answer at once, so the question runs on its own while this pop is
        // refused.
        DetachedTask::start(self->handleRefusedPop());
        return false;
    });
}

QCoro::Task<void> SettingsUnsavedChangesGuard::handleRefusedPop()
{
    // A further pop while the sheet is open is still refused but opens no second sheet.
    if (asking_)
        co_return;
    const auto leave = [this] {
        AppRoute *route = AppRoute::of(this);
        if (route && route->isActive() && route->navigator())
            route->navigator()->removeRoute(route);
    };
    if (!hasChanges()) {
        leave();
        co_return;
    }
    asking_ = true;
    const std::optional<SettingsUnsavedChangesAction> action = co_await whileAlive(this, showSettingsUnsavedChangesSheet(this));
    asking_ = false;
    if (!action)
        co_return;
    if (*action == SettingsUnsavedChangesAction::discard) {
        leave();
        co_return;
    }
    // The page's save decides whether the page closes; the guard never pops after it.
    if (save_)
        co_await save_();
}

} // namespace features::settings
