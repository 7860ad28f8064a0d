/*
 * Shows a dialog that offers an update and turns the user's choice into a bool. show() pushes the
 * route and waits for its result, while the body's buttons close that route with true or false.
 * Pressing update starts the update service and keeps the body busy until it answers; a start that
 * reports false leaves the dialog open with a snack bar. Any result other than true makes show()
 * record the version as dismissed. The body can be destroyed while a start is still pending, so
 * code after that wait reaches it through a QPointer.
 */
#include "app/app_namespace.h"
#include "app/widgets/app_update_available_dialog.h"

#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/services/app_version_gate_service.h"
#include "core/services/app_version_service.h"
#include "core/services/forced_app_update_service.h"
#include "core/services/soft_update_dismiss_store.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_icon_data.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {

class UpdateAvailableBody : public QWidget {
public:
    UpdateAvailableBody(VyrelDialogRoute *route, QString recommendedVersion)
        : route_(route)
        , recommended_(std::move(recommendedVersion))
    {
        setObjectName(QStringLiteral("AppUpdateAvailableDialog"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);

        auto *title = new QLabel(LabelTranslation::translate(QStringLiteral("app_update_available_title")));
        QFont titleFont = AppFonts::atPoints(15, QFont::DemiBold);
        title->setFont(titleFont);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
        title->setWordWrap(true);
        column->addWidget(title);

        auto *message = new QLabel(LabelTranslation::translate(QStringLiteral("app_update_available_message")));
        QFont small = AppFonts::atPoints(13);
        message->setFont(small);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.mutedForeground.name()));
        column->addWidget(message);

        versions_ = new QLabel;
        versions_->setObjectName(QStringLiteral("updateVersions"));
        QFont semibold = small;
        semibold.setWeight(QFont::DemiBold);
        versions_->setFont(semibold);
        versions_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
        // Stays hidden until loadRunningVersion() has the running version, so no empty line
        // appears meanwhile.
        versions_->hide();
        column->addWidget(versions_);

        // Both buttons are built with placeholder actions; setBusy(false) below gives them their
        // real ones.
        update_ = new AppPrimaryButton([] {}, LabelTranslation::translate(QStringLiteral("app_update_available_action")),
                                       AppIconData::duziva(57476));
        update_->setObjectName(QStringLiteral("updateButton"));
        update_->setExpanded(true);
        column->addWidget(update_);
        cancel_ = new AppSecondaryButton([] {}, LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt,
                                         false, true);
        cancel_->setObjectName(QStringLiteral("cancelButton"));
        // The spacer of 8 - 12 = -4 comes on top of the column's spacing of 12, for a gap of 8
        // above the cancel button.
        column->addSpacing(8 - 12);
        column->addWidget(cancel_);
        // Must come after both buttons are created, because setBusy() uses them without a null
        // check.
        setBusy(false);
        loadRunningVersion();
    }

    // Switches both buttons together. Busy replaces their actions with empty functions, so neither
    // a second start nor a cancel can come from them until setBusy(false) installs the actions
    // again.
    void setBusy(bool busy)
    {
        busy_ = busy;
        update_->setLoading(busy);
        QPointer<UpdateAvailableBody> self(this);
        // The action holds a QPointer instead of this, so a press that arrives after the body is
        // gone does nothing.
        update_->setOnPressed(busy ? std::function<void()>() : [self] {
            if (self)
                DetachedTask::start(self->pressUpdate(self));
        });
        cancel_->setOnPressed(busy ? std::function<void()>() : [route = route_] { route->close(false); });
    }

private:
    void loadRunningVersion()
    {
        // The body and the version are passed as parameters, not captured: parameters are kept in
        // the coroutine's frame, while captures would go away with the lambda object at the first
        // wait.
        DetachedTask::start([](UpdateAvailableBody *body, QString recommended) -> QCoro::Task<void> {
            const QString running = co_await whileAlive(body, AppVersionService::getVersion());
            // With 1.2 running and 1.3 recommended, a text of "{current} to {new}" becomes "1.2 to
            // 1.3".
            body->versions_->setText(LabelTranslation::translate(QStringLiteral("app_update_available_versions"))
                                         .replace(QStringLiteral("{current}"), running)
                                         .replace(QStringLiteral("{new}"), recommended));
            body->versions_->show();
        }(this, recommended_));
    }

    // Static and given a QPointer, since the coroutine can outlive the body. After the wait,
    // members may be reached only once self has been tested.
    static QCoro::Task<void> pressUpdate(QPointer<UpdateAvailableBody> self)
    {
        // Copied before the wait, because self may be null afterwards.
        VyrelDialogRoute *route = self->route_;
        self->setBusy(true);
        bool started = false;
        std::exception_ptr failure;
        try {
            auto starting = ForcedAppUpdateService::instance().startUpdate();
            started = co_await starting;
        } catch (...) {
            failure = std::current_exception();
        }
        // The buttons are released before the exception leaves the coroutine, so a dialog that is
        // still open can be used again.
        if (failure) {
            if (self)
                self->setBusy(false);
            std::rethrow_exception(failure);
        }
        // The dialog went away during the wait, for example by a tap beside it, so the outcome is
        // dropped even if the update started. Testing self first means the route is asked only
        // while the body exists.
        if (!self || !route->isActive()) {
            if (self)
                self->setBusy(false);
            co_return;
        }
        if (started) {
            // The one place that closes with true. The buttons stay busy, as the dialog is
            // finished.
            route->close(true);
            co_return;
        }
        AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("app_update_open_store_failed")),
                          AppSnackBarType::alert);
        // The dialog stays open after a start that reported false, so the user can try again or
        // cancel.
        self->setBusy(false);
    }

    VyrelDialogRoute *route_;
    QString recommended_;
    QLabel *versions_ = nullptr;
    AppPrimaryButton *update_ = nullptr;
    AppSecondaryButton *cancel_ = nullptr;
    bool busy_ = false;
};

} // namespace

// The widget is returned without a parent; whoever calls this must take ownership of it.
QWidget *AppUpdateAvailableDialog::buildBody(VyrelDialogRoute *route, const QString &recommendedVersion)
{
    return new UpdateAvailableBody(route, recommendedVersion);
}

QCoro::Task<bool> AppUpdateAvailableDialog::show(QWidget *context, QString recommendedVersion)
{
    // Falls back to the application's navigator when the context is null or has none. Without a
    // navigator the answer is false and nothing is dismissed, as the user never saw the offer.
    AppNavigator *navigator = context ? AppNavigator::of(context, true) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator)
        co_return false;
    QFuture<QVariant> closed = navigator->push(new VyrelDialogRoute(
        [recommendedVersion](VyrelDialogRoute *r) { return buildBody(r, recommendedVersion); }, true));
    const QVariant result = co_await closed;
    // A route that closed without a value gives an invalid QVariant, which counts as no update.
    if (result.isValid() && result.toBool())
        co_return true;
    // Cancel or a tap beside it: this version is not offered again on this device.
    auto dismissing = SoftUpdateDismissStore::instance().dismissRecommendedVersion(recommendedVersion);
    co_await dismissing;
    co_return false;
}

} // namespace app
