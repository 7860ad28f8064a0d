/*
 * Shows the formatted application version in small muted text, read asynchronously the first time
 * the label is shown.
 */
#include "features/auth/widgets/login_version_label.h"
#include "features/features_namespace.h"

#include "core/services/app_version_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/utils/login_version_label_helper.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::auth {

LoginVersionLabel::LoginVersionLabel(QWidget *parent)
    : QLabel(parent)
{
    QFont f = AppFonts::atPixels(10);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    VyrelThemeScope::colorLabel(this, &VyrelColorScheme::mutedForeground);
}

void LoginVersionLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // A show event comes again after each hide and show; setting the flag before the request keeps
    // a later one from starting a second read.
    if (!requested_) {
        requested_ = true;
        requestVersion();
    }
}

void LoginVersionLabel::requestVersion()
{
    // The label is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda.
    DetachedTask::start([](LoginVersionLabel *label) -> QCoro::Task<void> {
        // The screen may be gone by now; the answer is then dropped.
        const QString version = co_await whileAlive(label, AppVersionService::getVersion());
        label->version_ = version;
        label->setText(LoginVersionLabelHelper::format(version));
    }(this));
}

} // namespace features::auth
