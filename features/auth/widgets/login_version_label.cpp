#include "features/auth/widgets/login_version_label.h"
#include "features/features_namespace.h"

#include "core/services/app_version_service.h"
#include "core/utils/detached_task.h"
#include "features/auth/utils/login_version_label_helper.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>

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
    if (!requested_) {
        requested_ = true;
        requestVersion();
    }
}

void LoginVersionLabel::requestVersion()
{
    QPointer<LoginVersionLabel> self(this);
    DetachedTask::start([](QPointer<LoginVersionLabel> label) -> QCoro::Task<void> {
        QCoro::Task<QString> pending = AppVersionService::getVersion();
        const QString version = co_await std::move(pending);
        // The screen may be gone by now; the answer is then dropped.
        if (!label)
            co_return;
        label->version_ = version;
        label->setText(LoginVersionLabelHelper::format(version));
    }(self));
}

} // namespace features::auth
