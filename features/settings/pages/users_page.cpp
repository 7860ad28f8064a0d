/*
 * Shows the shared user list and opens the user form from it. The page keeps no copy of the users:
 * signals of UsersController and language changes lead to rebuild(), which reads the controller
 * again and replaces the whole content with a skeleton, an empty text or the rows. Taps on a row
 * or on the add button run openUserForm(), which waits for the form to close and then asks the
 * controller to reload.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/users_page.h"

#include "common/dashboard/dashboard_grouped_list_block.h"
#include "common/dashboard/dashboard_list_skeleton.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/settings/controllers/users_controller.h"
#include "features/settings/pages/user_form_page.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/settings/widgets/settings_sub_page_header.h"
#include "features/settings/widgets/users_card.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

UsersPage::UsersPage(bool readOnly, QWidget *parent)
    : QWidget(parent)
    , readOnly_(readOnly)
{
    setObjectName(QStringLiteral("usersPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, new SettingsSubPageHeader(QStringLiteral("users_title"))));

    UsersController &users = UsersController::instance();
    // The loop needs the four signals to have one and the same pointer type; a signal with other
    // arguments has to be connected separately.
    for (auto signal : {&UsersController::usersChanged, &UsersController::isLoadingChanged,
                        &UsersController::activeByUserIdChanged, &UsersController::canManageUsersChanged})
        connect(&users, signal, this, &UsersPage::rebuild);
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
    // Started after the connections, so that changes announced while the watch starts already
    // reach rebuild().
    DetachedTask::start(users.startWatching());
}

UsersPage::~UsersPage() = default;

QList<UsersCard *> UsersPage::cards() const
{
    // There may be no content yet, in which case the list is empty; the two checks below answer
    // false then.
    return body_->content() ? body_->content()->findChildren<UsersCard *>() : QList<UsersCard *>();
}

bool UsersPage::showsSkeleton() const
{
    return body_->content() && body_->content()->findChild<DashboardListSkeleton *>() != nullptr;
}

bool UsersPage::showsEmptyText() const
{
    return body_->content() && body_->content()->findChild<QLabel *>(QStringLiteral("usersEmptyText")) != nullptr;
}

void UsersPage::rebuild()
{
    const UsersController &controller = UsersController::instance();
    const QList<auth::AppUser> users = controller.users();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(16);
    // The skeleton is only for a first load. With 12 users already known, a reload keeps showing
    // the 12 rows instead of flashing placeholders.
    if (controller.isLoading() && users.isEmpty()) {
        column->addWidget(new DashboardListSkeleton(4, true));
    } else if (users.isEmpty()) {
        auto *empty = new QLabel(LabelTranslation::translate(QStringLiteral("no_users_found")));
        empty->setObjectName(QStringLiteral("usersEmptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        VyrelThemeScope::colorLabel(empty, &VyrelColorScheme::mutedForeground);
        column->addSpacing(24);
        column->addWidget(empty);
    } else {
        const bool showInactive = controller.canManageUsers();
        const QPointer<UsersPage> self(this);
        // The row builder captures the locals here by reference, so it may run only while
        // rebuild() is still active. The tap callback outlives that, which is why it holds its own
        // copy of the user and a guarded pointer to the page.
        auto *block = new DashboardGroupedListBlock(
            int(users.size()), [&](int index, bool showDivider, bool, bool) -> QWidget * {
                const auth::AppUser &user = users.at(index);
                // Left empty for a read-only page or a user the actor may not edit, so the card
                // gets no tap action.
                std::function<void()> onTap;
                if (!readOnly_ && controller.canEditUser(user))
                    onTap = [self, user] {
                        if (self)
                            DetachedTask::start(self->openUserForm(user));
                    };
                // The inactive mark needs both conditions: a viewer without management rights sees
                // an inactive user's card without it.
                return new UsersCard(user, showInactive && !controller.isUserActive(user), std::move(onTap), showDivider);
            });
        block->setObjectName(QStringLiteral("usersListGroupedBlock"));
        column->addWidget(block);
    }
    // The old button belongs to the content being replaced, so the pointer is cleared first and
    // stays null on a read-only page.
    addButton_ = nullptr;
    if (!readOnly_) {
        const QPointer<UsersPage> self(this);
        auto *add = new AppPrimaryButtonExpanded(
            [self] {
                if (self)
                    DetachedTask::start(self->openUserForm(std::nullopt));
            },
            LabelTranslation::translate(QStringLiteral("add_user")));
        add->setObjectName(QStringLiteral("usersAddButton"));
        column->addWidget(add);
        addButton_ = add;
    }
    column->addStretch(1);
    body_->setContent(content);
}

QCoro::Task<void> UsersPage::openUserForm(std::optional<auth::AppUser> user)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        co_return;
    // The route's factory keeps its own copy of the user, since it may run after this statement.
    QFuture<QVariant> closed = navigator->push(new AppPageRoute([user] { return new UserFormPage(user); }));
    co_await closed;
    // Runs whatever the form returned. From here on only shared objects are used and no page
    // members, and a failed reload is presented to the user instead of leaving the coroutine as an
    // exception.
    const Caught<void> reloaded = co_await caught(UsersController::instance().reloadAfterEditor());
    if (reloaded.error)
        AppErrorHandler::presentAfterFrame(reloaded.error);
}

} // namespace features::settings
