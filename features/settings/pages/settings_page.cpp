/*
 * Assembles the settings list from the current user, the app settings and whether Firebase is
 * initialized. Pages and widgets of other features come in through a static set of hooks, filled
 * by the setters and read through the getters. The list is never patched: a relevant change
 * schedules a rebuild, which creates a new body and puts it into the scroll area that stays. A key
 * made from the user and the visible sections decides whether the scroll position is kept.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/settings_page.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/settings/pages/settings_page_body.h"
#include "features/settings/utils/settings_page_nav_builder.h"
#include "features/settings/widgets/settings_account_card.h"
#include "features/settings/widgets/settings_appearance_card.h"
#include "features/settings/widgets/settings_exchange_rates_card.h"
#include "features/settings/widgets/settings_manager_mode_card.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/auth/utils/feature_access_policy.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_scroll_position.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include "core/startup/hook_audit.h"

namespace features::settings {

namespace {

constexpr qreal kMaxContentWidth = 720;
const QString kTitleKey = QStringLiteral("settings_title");

// Everything that other features can install. A missing map entry or an empty function means not
// installed, and readers have to allow for that.
struct Hooks {
    std::map<SettingsPage::Entry, SettingsPage::PageFactory> pages;
    SettingsPage::UsersPageFactory users;
    SettingsPage::AccountPageFactory account;
    SettingsPage::BadgeFactory announcementsBadge;
    std::function<bool(const auth::AppUser &)> notificationsVisible;
    SettingsPage::UserWidgetFactory deleteAccountRow;
};

// Created on first use, because the audit registration below and callers of the setters may run
// during static initialization, in an order that is not fixed between source files.
Hooks &hooks()
{
    static Hooks installed;
    return installed;
}

// Registered at start-up, but the hooks are read only when the callback runs, so it reports what
// is installed by then. The entries are written out by hand; a new Entry needs its own line here.
const core::HookAudit::Registration settingsPageHooksAudit("SettingsPage", [](core::HookAudit::Sheet &sheet) {
    const Hooks &installed = hooks();
    // An entry without a factory yields an empty one, so it is still listed on the sheet instead
    // of being left out.
    const auto page = [&installed](SettingsPage::Entry entry) {
        const auto found = installed.pages.find(entry);
        return found == installed.pages.end() ? SettingsPage::PageFactory() : found->second;
    };
    sheet.hook("entryPageFactory(parameters)", page(SettingsPage::Entry::parameters));
    sheet.hook("entryPageFactory(rawMaterials)", page(SettingsPage::Entry::rawMaterials));
    sheet.hook("entryPageFactory(services)", page(SettingsPage::Entry::services));
    sheet.hook("entryPageFactory(notifications)", page(SettingsPage::Entry::notifications));
    sheet.hook("entryPageFactory(announcements)", page(SettingsPage::Entry::announcements));
    sheet.hook("usersPageFactory", installed.users);
    sheet.hook("accountPageFactory", installed.account);
    sheet.hook("announcementsBadgeFactory", installed.announcementsBadge);
    sheet.hook("notificationsVisibility", installed.notificationsVisible);
    sheet.hook("deleteAccountRowFactory", installed.deleteAccountRow);
});

} // namespace

// A second call for the same entry replaces the first. Like the other setters it only stores the
// function and does not rebuild a page that already exists.
void SettingsPage::setEntryPageFactory(Entry entry, PageFactory factory)
{
    hooks().pages[entry] = std::move(factory);
}

void SettingsPage::setUsersPageFactory(UsersPageFactory factory)
{
    hooks().users = std::move(factory);
}

void SettingsPage::setAccountPageFactory(AccountPageFactory factory)
{
    hooks().account = std::move(factory);
}

void SettingsPage::setAnnouncementsBadgeFactory(BadgeFactory factory)
{
    hooks().announcementsBadge = std::move(factory);
}

void SettingsPage::setNotificationsVisibility(std::function<bool(const auth::AppUser &user)> visible)
{
    hooks().notificationsVisible = std::move(visible);
}

void SettingsPage::setDeleteAccountRowFactory(UserWidgetFactory factory)
{
    hooks().deleteAccountRow = std::move(factory);
}

void SettingsPage::clearFactoriesForTesting()
{
    // Assigning a fresh Hooks drops all of them together, so a field added to the struct later is
    // reset as well.
    hooks() = Hooks{};
}

SettingsPage::PageFactory SettingsPage::entryPageFactory(Entry entry)
{
    // Uses find() because operator[] would insert an empty entry for each one asked about. The
    // result may be empty, so test it before calling.
    const auto found = hooks().pages.find(entry);
    return found == hooks().pages.end() ? nullptr : found->second;
}

SettingsPage::UsersPageFactory SettingsPage::usersPageFactory()
{
    return hooks().users;
}

SettingsPage::AccountPageFactory SettingsPage::accountPageFactory()
{
    return hooks().account;
}

SettingsPage::BadgeFactory SettingsPage::announcementsBadgeFactory()
{
    return hooks().announcementsBadge;
}

bool SettingsPage::notificationsVisibleFor(const auth::AppUser &user)
{
    // Without an installed rule the answer is false. The first test has to stay in front, since
    // calling an empty std::function throws.
    return hooks().notificationsVisible && hooks().notificationsVisible(user);
}

SettingsPage::UserWidgetFactory SettingsPage::deleteAccountRowFactory()
{
    return hooks().deleteAccountRow;
}

SettingsPage::SettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    scroll_ = new SettingsSingleColumnPageBody;
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(kTitleKey), scroll_, {}, nullptr, kMaxContentWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    AppSettings &settings = AppSettings::instance();
    // The braced list needs one common type, so these signals must share a signature; one with
    // other parameters needs its own connect().
    for (auto signal : {&AppSettings::isDarkChanged, &AppSettings::localeChanged, &AppSettings::themeModeChanged,
                        &AppSettings::isManagerChanged})
        connect(&settings, signal, this, &SettingsPage::scheduleRebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &SettingsPage::scheduleRebuild);
    // The scaffold survives rebuilds, so its title has to be renewed separately from the list.
    VyrelThemeScope::followLanguage(this, [this] { scaffold_->setTitle(LabelTranslation::translate(kTitleKey)); });
    connect(&AppShellController::instance(), &AppShellController::selectedTabChanged, this, [this](int tab) {
        if (tab == AppShellController::kSettingsTab)
            QTimer::singleShot(0, this, &SettingsPage::jumpToTop);
    });
    // The first list is built at once, not scheduled, so body() is already set when the
    // constructor returns.
    rebuild();
}

SettingsPage::~SettingsPage() = default;

SettingsPageBody *SettingsPage::body() const
{
    return body_;
}

void SettingsPage::scheduleRebuild()
{
    // A change made from inside the list (the theme or language segment, the manager switch)
    // arrives while that control is still handling its press; the list is replaced afterwards.
    if (rebuildScheduled_)
        return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a request raised during rebuild() schedules another pass
        // instead of being lost. Until then requests merge: three signals in one turn lead to one
        // rebuild.
        rebuildScheduled_ = false;
        rebuild();
    });
}

// Judges the whole window, not this widget's share of it. While the page is not yet inside another
// widget, window() returns the page itself and the answer is false; resizeEvent() corrects the
// layout later.
bool SettingsPage::isPhoneSized() const
{
    const QWidget *top = window();
    return top && top != this && AppShellLayout::isPhone(QSizeF(top->size()));
}

void SettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares with the layout the current list was built for, so only crossing the phone limit
    // causes a rebuild, not each step of a drag. Before the first list exists there is nothing to
    // replace.
    if (body_ && isPhoneSized() != builtForPhone_)
        scheduleRebuild();
}

void SettingsPage::rebuild()
{
    AppSettings &settings = AppSettings::instance();
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    const bool isManager = settings.isManager();
    const bool cloud = FirebaseBootstrap::isInitialized();
    // Remembered together with the list it shapes; resizeEvent() relies on this value matching
    // what is on screen.
    builtForPhone_ = isPhoneSized();
    const SettingsPageNavBuilder::Context context{cloud, builtForPhone_};

    SettingsPageBody::Parts parts;
    if (cloud && user)
        parts.accountCard = new SettingsAccountCard(*user);
    // The callbacks only change the settings. The signals of AppSettings then lead back to
    // scheduleRebuild(), so the card does not have to update the page.
    parts.appearanceCard = new SettingsAppearanceCard(
        settings.themeMode(), settings.locale(), [](AppSettings::ThemeMode mode) { AppSettings::instance().setThemeMode(mode); },
        [](const QString &code) { AppSettings::instance().setLocale(code); });
    // The manual manager switch exists only without Firebase.
    if (!cloud)
        parts.managerModeCard = new SettingsManagerModeCard(isManager, [](bool value) { AppSettings::instance().setIsManager(value); });
    SettingsNavLinksGroup *links = SettingsPageNavBuilder::buildPrimaryNavLinksGroup(user, isManager, context);
    // An empty group leaves parts.links null, while the administration builder on the next line
    // receives the group itself and so never gets a null pointer.
    parts.links = links->isEmpty() ? nullptr : links;
    parts.administrationSection = SettingsPageNavBuilder::buildAdministrationSection(links, parts.managerModeCard);
    // Managers never see the rates. Others see them without Firebase in any case, and with
    // Firebase only if the policy lets the user into the configurator.
    const bool showsRates = !isManager && (!cloud || auth::FeatureAccessPolicy::canAccessConfigurator(user));
    if (showsRates)
        parts.exchangeRatesCard = new SettingsExchangeRatesCard;
    if (cloud && user) {
        parts.signOutGroup = SettingsPageNavBuilder::buildSignOutGroup();
        parts.deleteAccountGroup = SettingsPageNavBuilder::buildDeleteAccountGroup(*user);
    }
    // For example, user "u1" with an administration section and no rates gives "u1_true_false",
    // and no user with rates only gives "_false_true". Theme, language and phone layout are left
    // out on purpose of the comparison below: changing them keeps the reader's place.
    parts.key = QStringList{user ? user->id() : QString(), parts.administrationSection ? QStringLiteral("true") : QStringLiteral("false"),
                            showsRates ? QStringLiteral("true") : QStringLiteral("false")}
                    .join(QLatin1Char('_'));

    // The same list keeps its scroll position; another one starts at the top.
    const bool sameList = body_ && body_->key() == parts.key;
    if (sameList)
        AppScrollPosition::of(scroll_->verticalScrollBar()).hold();
    body_ = new SettingsPageBody(parts);
    scroll_->setContent(body_);
}

void SettingsPage::jumpToTop()
{
    scroll_->verticalScrollBar()->setValue(0);
}

} // namespace features::settings
