/*
 * Shows a sign-out row and runs the sign-out as a detached coroutine, with the authentication
 * controller's loading state driving the row's busy state.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_sign_out_button.h"

#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/settings/widgets/settings_nav_action_link.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr char32_t kSignOutGlyph = 0xE9BA;
} // namespace

SettingsSignOutButton::SettingsSignOutButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsSignOutButton"));
    auth::AuthController &auth = auth::AuthController::instance();
    link_ = new SettingsNavActionLink(QStringLiteral("account_logout"), AppIconData::duziva(kSignOutGlyph),
                                      [this] { DetachedTask::start(signOut()); }, auth.isLoading());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(link_);
    // The link got the loading state at build time; this connection carries later changes and ends
    // with the widget, its context object.
    connect(&auth, &auth::AuthController::isLoadingChanged, this,
            [this] { link_->setBusy(auth::AuthController::instance().isLoading()); });
}

QCoro::Task<void> SettingsSignOutButton::signOut()
{
    // The yield comes before the sign-out so that the press handler can return first. Nothing
    // after it uses `this`, as the controller is reached through its singleton.
    co_await yieldToUi();
    co_await auth::AuthController::instance().signOut();
}

} // namespace features::settings
