/*
 * Shows one user's active flag on a switch and changes it on request. isActive_ holds the last
 * known stored value and applyState() copies it to the switch, so a flip by the user is just a
 * request. load() and requestChange() each start a detached coroutine that leaves the work to
 * UserFormActivationHandler and updates the card afterwards.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_activation_card.h"

#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/settings/services/user_activation_service.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "features/settings/widgets/user_form_activation_handler.h"
#include "ui/application/app_error_handler.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

// Plain pointers to widgets; destroying this struct does not delete them.
struct UserFormActivationCard::Parts {
    QLabel *title = nullptr;
    QLabel *description = nullptr;
    AppSwitchRow *row = nullptr;
};

// A null service is replaced by a new one, so requestChange() can dereference service_ without a
// test.
UserFormActivationCard::UserFormActivationCard(auth::AppUser target, std::shared_ptr<UserActivationService> service,
                                               QWidget *parent)
    : QWidget(parent)
    , target_(std::move(target))
    , service_(service ? std::move(service) : std::make_shared<UserActivationService>())
    , parts_(std::make_unique<Parts>())
{
    parts_->title = AppSwitchRow::text(QStringLiteral("user_activation_active"), true);
    parts_->description = AppSwitchRow::text(QStringLiteral("user_activation_active_desc"), false);
    parts_->row = new AppSwitchRow(parts_->title, parts_->description, isActive_,
                                   [this](bool value) { requestChange(value); }, QMargins(16, 12, 16, 12));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("user_activation_title"), parts_->row));
}

UserFormActivationCard::~UserFormActivationCard() = default;

void UserFormActivationCard::load()
{
    // The card and the target are parameters, not captures: the coroutine frame keeps its
    // parameters, while captures would die with the temporary lambda at the end of this statement.
    DetachedTask::start([](UserFormActivationCard *card, auth::AppUser target) -> QCoro::Task<void> {
        const Caught<bool> loaded = co_await whileAlive(card, caught(UserFormActivationHandler::loadIsActive(target)));
        if (loaded.error) {
            // The switch stays at active; the handler drops a blocked connection silently.
            AppErrorHandler::presentAfterFrame(loaded.error);
            co_return;
        }
        card->isActive_ = *loaded.value;
        card->applyState();
        // Emitted after every successful load, even when the answer equals the value already
        // shown.
        Q_EMIT card->activeChanged(card->isActive_);
    }(this, target_));
}

void UserFormActivationCard::requestChange(bool newValue)
{
    const std::optional<auth::AppUser> actor = auth::AuthController::instance().currentUser();
    // canChangeActivation() is false without an actor, so *actor below is reached only with a
    // signed-in user. The switch has already moved when a flip is refused, so applyState() puts it
    // back.
    if (updating_ || !UserFormActivationHandler::canChangeActivation(actor, target_)) {
        applyState();
        return;
    }
    // Set before the coroutine starts, so a second request is refused from here on; applyState()
    // then shows the old value on a disabled switch until the outcome is known.
    updating_ = true;
    applyState();
    Q_EMIT updatingChanged(true);
    // The service comes as a shared pointer of its own, so the reference given to setActivation()
    // stays valid for as long as the coroutine frame exists.
    DetachedTask::start([](UserFormActivationCard *card, std::shared_ptr<UserActivationService> service, bool current,
                           auth::AppUser actor, bool newValue, auth::AppUser target) -> QCoro::Task<void> {
        const Caught<std::optional<bool>> changed = co_await whileAlive(
            card, caught(UserFormActivationHandler::setActivation(*service, QPointer<QWidget>(card), current, actor,
                                                                   newValue, target)));
        // There are two levels here: the outer value is empty after an error, the inner one when
        // nothing changed. The test asks whether a value exists, not whether it is true: a
        // confirmed switch-off holds false, passes, and sets isActive_ to false.
        if (changed.value && *changed.value)
            card->isActive_ = **changed.value;
        // The state is settled before the signals go out, so a listener that asks isUpdating()
        // gets false.
        card->updating_ = false;
        card->applyState();
        Q_EMIT card->updatingChanged(false);
        if (changed.value && *changed.value)
            Q_EMIT card->activeChanged(card->isActive_);
        if (changed.error)
            AppErrorHandler::presentAfterFrame(changed.error);
    }(this, service_, isActive_, *actor, newValue, target_));
}

void UserFormActivationCard::applyState()
{
    // The switch always shows the stored value: a refused or cancelled flip springs back.
    parts_->row->setValue(isActive_);
    parts_->row->switchControl()->setEnabled(!updating_);
}


} // namespace features::settings
