/*
 * Shows or hides one wrapped page according to the current user's access, checking once on
 * construction and again on each currentUserChanged signal. When access is missing, the same check
 * also queues a move away from the configurator tab. Resizing keeps the page stretched over the
 * whole gate.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/configurator_access_gate.h"

#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/auth/utils/feature_access_policy.h"
#include "features/shell/utils/app_shell_tab_activation.h"
#include "features/shell/utils/app_shell_tab_policy.h"
#include "ui/shell/app_shell_controller.h"

#include <QTimer>

namespace features::shell {

ConfiguratorAccessGate::ConfiguratorAccessGate(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    if (child_)
        child_->setParent(this);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &ConfiguratorAccessGate::refresh);
    refresh();
}

void ConfiguratorAccessGate::refresh()
{
    const std::optional<auth::AppUser> user = auth::CurrentUser::get();
    open_ = auth::FeatureAccessPolicy::canAccessConfigurator(user);
    if (child_)
        child_->setVisible(open_);
    if (!open_) {
        // Runs on a later event loop turn and reads the tab and the user again then, so someone
        // who has meanwhile left the tab is not moved. With the gate as context object, the call
        // is dropped if the gate is destroyed first.
        QTimer::singleShot(0, this, [] {
            if (AppShellController::instance().selectedTab() == AppShellController::kConfiguratorTab)
                activateShellTab(AppShellTabPolicy::defaultShellTab(
                    auth::CurrentUser::get()));
        });
    }
}

void ConfiguratorAccessGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (child_)
        child_->setGeometry(rect());
}

} // namespace features::shell
