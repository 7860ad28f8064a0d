/*
 * Shows one switch per notification kind visible to the signed-in user and saves the edits
 * together. The constructor puts up a skeleton, then either schedules its own pop or starts
 * load(), which ends in buildList() or in an alert and a pop. The switches change the controller's
 * working copy; save() stores it and closes the page on success. Loading and saving are
 * coroutines, so both hold their own reference to the controller and ask isMounted() after the
 * wait, before they show a message or navigate.
 */
#include "features/features_namespace.h"
#include "features/notifications/pages/notification_preferences_page.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/network_controller.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/notifications/services/notification_preferences_service.h"
#include "features/notifications/domain/notification_preference_visibility.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace features::notifications {

namespace {

constexpr int kSectionSpacing = 14;
constexpr int kSkeletonRowHeight = 64;
const QMargins kRowInsets(16, 10, 16, 10);

struct KeyTexts {
    const char *title;
    const char *description;
};

KeyTexts textsOf(NotificationPreferenceKey key)
{
    // There is no default case, so a compiler that checks enum switches can point out a key
    // without texts. The return below serves only values outside the enumerators listed here.
    switch (key) {
    case NotificationPreferenceKey::orders:
        return {"notifications_orders_title", "notifications_orders_description"};
    case NotificationPreferenceKey::orderRevisions:
        return {"notifications_order_revisions_title", "notifications_order_revisions_description"};
    case NotificationPreferenceKey::productionStages:
        return {"notifications_production_stages_title", "notifications_production_stages_description"};
    case NotificationPreferenceKey::orderCompletions:
        return {"notifications_order_completions_title", "notifications_order_completions_description"};
    }
    return {"", ""};
}

// One muted block per switch the user will see, while the preferences load.
QWidget *skeleton(int rows)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < rows; ++i) {
        // Dividers go between blocks only: 3 rows give 3 blocks and 2 dividers, and 0 rows give an
        // empty column.
        if (i > 0)
            layout->addWidget(new AppListDivider(AppListDivider::Tone::border));
        auto *block = new QWidget;
        block->setFixedHeight(kSkeletonRowHeight);
        layout->addWidget(block);
    }
    return new DashboardListCard(column, {}, QMargins(), std::nullopt, true);
}

} // namespace

NotificationPreferencesPage::NotificationPreferencesPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<NotificationPreferencesController>())
{
    setObjectName(QStringLiteral("notificationPreferencesPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("notifications_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));

    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    // The skeleton mirrors the list to come, so a user with two visible keys gets two blocks.
    // Without a user the count falls back to 4, one for each key textsOf() knows.
    body_->setContent(skeleton(user ? int(NotificationPreferenceVisibility::visibleKeysFor(*user).size()) : 4));
    // On this path user_ stays empty and save_ stays null, which makes save() and
    // refreshSaveButton() do nothing until the page is gone.
    if (!user || !NotificationPreferencesService::isSettingsAvailableFor(*user)) {
        // Pushed pages pop once their route is up.
        QTimer::singleShot(0, this, [this] { AppNavigator::popRouteOf(this); });
        return;
    }
    // Must be set before load() starts, because load() and buildList() dereference it without a
    // check.
    user_ = user;
    DetachedTask::start(load());
}

NotificationPreferencesPage::~NotificationPreferencesPage() = default;

// A page that sits in no route counts as mounted; only a route that is no longer active makes
// load() and save() stop after their wait.
bool NotificationPreferencesPage::isMounted() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

QCoro::Task<void> NotificationPreferencesPage::load()
{
    // The coroutine holds its own reference, so the controller does not depend on the page's
    // member while the load is awaited.
    const std::shared_ptr<NotificationPreferencesController> controller = controller_;
    // A failure arrives as loaded.error instead of being thrown here, so the mounted check comes
    // first for both outcomes.
    const Caught<void> loaded = co_await whileAlive(this, caught(controller->load(*user_)));
    if (!isMounted())
        co_return;
    if (loaded.error) {
        // Rethrowing is the way to learn the type behind an exception_ptr. A blocked connection
        // selects the message about the unreachable database; anything else lands in the empty
        // catch and keeps the general message.
        bool unreachable = false;
        try {
            std::rethrow_exception(loaded.error);
        } catch (const FirebaseConnectivityBlockedException &) {
            unreachable = true;
        } catch (...) {
        }
        AppSnackBar::show(this,
                          LabelTranslation::translate(unreachable ? QStringLiteral("connectivity_database_unreachable_message")
                                                                  : QStringLiteral("login_error_firestore_unavailable")),
                          AppSnackBarType::alert);
        AppNavigator::popRouteOf(this);
        // Detached, because the page is already being popped and does not wait for the outcome.
        DetachedTask::start(NetworkController::instance().retryBlockedState());
        co_return;
    }
    // Cleared only after a successful load; a failed one leaves it true and closes the page.
    loading_ = false;
    buildList();
}

void NotificationPreferencesPage::buildList()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("notificationPreferencesList"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(kSectionSpacing);

    DashboardSectionHeader::Options section;
    section.titleKey = QStringLiteral("notifications_section_categories");
    section.insets = QMargins(12, 0, 4, 8);
    auto *group = new QWidget;
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);
    groupLayout->addWidget(new DashboardSectionHeader(section));

    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    bool first = true;
    // The same call sized the skeleton, and its result decides which rows exist and in what order.
    for (NotificationPreferenceKey key : NotificationPreferenceVisibility::visibleKeysFor(*user_)) {
        if (!first)
            rowsLayout->addWidget(new AppListDivider(AppListDivider::Tone::border));
        first = false;
        const KeyTexts texts = textsOf(key);
        auto *row = new AppSwitchRow(AppSwitchRow::text(QString::fromLatin1(texts.title), true),
                                     AppSwitchRow::text(QString::fromLatin1(texts.description), false),
                                     controller_->working().value(key), [this, key](bool on) {
                                         controller_->setPreferenceLocal(on, key);
                                         // The switch shows what the working copy holds.
                                         rows_.value(key)->setValue(controller_->working().value(key));
                                         refreshSaveButton();
                                     },
                                     kRowInsets);
        // The switch's callback looks its row up in this map and dereferences the result, so the
        // row must be registered before the user can toggle it.
        rows_.insert(key, row);
        rowsLayout->addWidget(row);
    }
    // The rows carry their own insets, so the dividers run from edge to edge of the card.
    groupLayout->addWidget(new DashboardListCard(rows, {}, QMargins(), std::nullopt, true));
    column->addWidget(group);

    save_ = new AppLoadingPrimaryButton(false, [this] { DetachedTask::start(save()); },
                                        LabelTranslation::translate(QStringLiteral("save")));
    save_->setExpanded(true);
    save_->setObjectName(QStringLiteral("notificationPreferencesSave"));
    VyrelThemeScope::followLanguage(save_, [this] { save_->setText(LabelTranslation::translate(QStringLiteral("save"))); });
    column->addWidget(save_);
    column->addStretch(1);
    body_->setContent(content);
    // Gives the new button its first state: disabled unless the controller already reports unsaved
    // changes.
    refreshSaveButton();
}

void NotificationPreferencesPage::refreshSaveButton()
{
    // There is no button before buildList() has run.
    if (!save_)
        return;
    save_->setLoadingState(saving_);
    // Unsaved changes alone are not enough: while a save runs the button stays disabled even
    // though the controller may still report them.
    save_->setEnabled(controller_->hasUnsavedChanges() && !saving_);
}

QCoro::Task<void> NotificationPreferencesPage::save()
{
    if (!user_ || saving_ || !controller_->hasUnsavedChanges())
        co_return;
    const std::shared_ptr<NotificationPreferencesController> controller = controller_;
    // Copied before the first suspension, so the save goes to the user it began with and reads no
    // member of the page for it.
    const auth::AppUser user = *user_;
    // Set before the first co_await: a second call that arrives during the yield sees the flag and
    // returns.
    saving_ = true;
    refreshSaveButton();
    // The save starts even when the page closes during this turn of the event loop.
    co_await yieldToUi();
    const Caught<void> saved = co_await whileAlive(this, caught(controller->save(user)));
    // Cleared for success and failure alike. After a failure the page stays open, and the button
    // is enabled again as long as the controller still reports changes.
    saving_ = false;
    refreshSaveButton();
    if (!isMounted())
        co_return;
    if (saved.error) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("notifications_save_failed")), AppSnackBarType::alert);
        co_return;
    }
    AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("notifications_saved")), AppSnackBarType::info);
    AppNavigator::popRouteOf(this);
}

} // namespace features::notifications
