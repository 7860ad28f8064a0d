/*
 * Builds the link lists and widget groups of the settings home. The administration entries come
 * first, and the primary list extends them with the signed-in user's pages and the entries that
 * need no account. Pages of other features come from factories held by SettingsPage and are looked
 * up while the list is built, so a factory installed later shows only after a rebuild. The groups
 * are returned as raw pointers with no parent passed, so the caller has to place them in a widget
 * tree.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/settings_page_nav_builder.h"

#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/settings/pages/about_page.h"
#include "features/settings/pages/accessibility_page.h"
#include "features/settings/pages/offer_archive_email_page.h"
#include "features/settings/pages/offer_company_profile_page.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "features/settings/widgets/settings_sign_out_button.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr char32_t kUsersGlyph = 0xE7EF;
constexpr char32_t kParametersGlyph = 0xE429;
constexpr char32_t kRawMaterialsGlyph = 0xE1A1;
constexpr char32_t kServicesGlyph = 0xE869;
constexpr char32_t kCompanyGlyph = 0xE0AF;
constexpr char32_t kMailGlyph = 0xE0BE;
constexpr char32_t kNotificationsGlyph = 0xE7F5;
constexpr char32_t kAnnouncementsGlyph = 0xEF49;
constexpr char32_t kAccessibilityGlyph = 0xE84E;
constexpr char32_t kAboutGlyph = 0xE88F;

// An entry whose page the application has not installed is left out.
void appendInstalled(QList<SettingsNavLinkEntry> &entries, const QString &labelKey,
                     const SettingsNavLinkEntry::PageFactory &page, char32_t glyph,
                     SettingsNavLinkEntry::BadgeFactory badge = nullptr)
{
    // An empty factory drops the entry here, so the callers can pass lookups straight in and the
    // order of their calls stays the order on screen.
    if (page)
        entries.append({labelKey, page, AppIconData::duziva(glyph), std::move(badge)});
}

// Binds the read-only flag into the installed users page factory, which turns it into the
// argument-free factory an entry needs.
SettingsNavLinkEntry::PageFactory usersPage(bool readOnly)
{
    const SettingsPage::UsersPageFactory factory = SettingsPage::usersPageFactory();
    // Without this test the lambda below would wrap an empty factory, count as installed and leave
    // a link that fails when opened.
    if (!factory)
        return nullptr;
    // The factory is captured by value, so the entry keeps working after this function returns.
    return [factory, readOnly] { return factory(readOnly); };
}

} // namespace

// Managers get the full list and everyone else at most a read-only users list. In local-only mode
// a manager is offered users, parameters, raw materials and services, while anyone else gets an
// empty list.
QList<SettingsNavLinkEntry> SettingsPageNavBuilder::administrationEntries(const std::optional<auth::AppUser> &user,
                                                                          bool isManager, const Context &context)
{
    QList<SettingsNavLinkEntry> entries;
    if (isManager) {
        // False opens the users page for editing; the entry for other users further down passes
        // true.
        appendInstalled(entries, QStringLiteral("users_title"), usersPage(false), kUsersGlyph);
        appendInstalled(entries, QStringLiteral("parameters_title"),
                        SettingsPage::entryPageFactory(SettingsPage::Entry::parameters), kParametersGlyph);
        appendInstalled(entries, QStringLiteral("raw_materials_title"),
                        SettingsPage::entryPageFactory(SettingsPage::Entry::rawMaterials), kRawMaterialsGlyph);
        appendInstalled(entries, QStringLiteral("services_title"),
                        SettingsPage::entryPageFactory(SettingsPage::Entry::services), kServicesGlyph);
        // Both pages are documents of the tenant on the back end; local-only mode has none.
        if (context.cloudMode) {
            appendInstalled(entries, QStringLiteral("offer_company_profile_title"),
                            [] { return new OfferCompanyProfilePage; }, kCompanyGlyph);
            // isManager comes from the caller and says nothing about the user being present, so
            // the user is tested before the dereference.
            if (user && auth::UserEditPolicy::isRootUser(*user))
                appendInstalled(entries, QStringLiteral("offer_archive_email_title"),
                                [] { return new OfferArchiveEmailPage; }, kMailGlyph);
        }
        // Returning here keeps the read-only users entry below from being added a second time for
        // a manager.
        return entries;
    }
    if (context.cloudMode && user)
        appendInstalled(entries, QStringLiteral("users_title"), usersPage(true), kUsersGlyph);
    return entries;
}

// With every page installed, a signed-in cloud user who is no manager gets users, notifications if
// visible to them, announcements and about; on a phone, accessibility comes just before about. In
// local-only mode on a larger screen the same user gets about alone.
QList<SettingsNavLinkEntry> SettingsPageNavBuilder::primaryEntries(const std::optional<auth::AppUser> &user,
                                                                   bool isManager, const Context &context)
{
    QList<SettingsNavLinkEntry> entries = administrationEntries(user, isManager, context);
    if (context.cloudMode && user) {
        // Notifications depend on the user as well as on an installed page, so either one can
        // leave the entry out.
        if (SettingsPage::notificationsVisibleFor(*user))
            appendInstalled(entries, QStringLiteral("notifications_title"),
                            SettingsPage::entryPageFactory(SettingsPage::Entry::notifications), kNotificationsGlyph);
        // Announcements is the one entry here that carries a badge; the others fall back to the
        // null badge factory.
        appendInstalled(entries, QStringLiteral("settings_announcements"),
                        SettingsPage::entryPageFactory(SettingsPage::Entry::announcements), kAnnouncementsGlyph,
                        SettingsPage::announcementsBadgeFactory());
    }
    if (context.isPhone)
        appendInstalled(entries, QStringLiteral("accessibility_title"), [] { return new AccessibilityPage; },
                        kAccessibilityGlyph);
    // This factory is a lambda and so never empty, which means the primary list always holds at
    // least this entry.
    appendInstalled(entries, QStringLiteral("about_title"), [] { return new AboutPage; }, kAboutGlyph);
    return entries;
}

SettingsNavLinksGroup *SettingsPageNavBuilder::buildPrimaryNavLinksGroup(const std::optional<auth::AppUser> &user,
                                                                         bool isManager, const Context &context)
{
    return new SettingsNavLinksGroup(primaryEntries(user, isManager, context));
}

// Takes over both widgets: the ones shown become children of the section through its layout, and
// an empty links group is destroyed. The caller must not touch links afterwards, even when the
// result is null.
QWidget *SettingsPageNavBuilder::buildAdministrationSection(SettingsNavLinksGroup *links, QWidget *managerModeCard)
{
    // An empty group is turned into null first, so the tests below treat it like a group that was
    // never given and add no gap or blank section for it.
    if (links && links->isEmpty()) {
        delete links;
        links = nullptr;
    }
    if (!links && !managerModeCard)
        return nullptr;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("settingsAdministrationSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (managerModeCard)
        column->addWidget(managerModeCard);
    // The layout's own spacing is 0, so the gap is added by hand and only between two widgets; a
    // card or a group on its own gets no stray 8 pixels.
    if (managerModeCard && links)
        column->addSpacing(8);
    if (links)
        column->addWidget(links);
    return section;
}

SettingsNavLinksGroup *SettingsPageNavBuilder::buildSignOutGroup()
{
    // The first argument is the empty list of links; the button goes in as a widget factory in the
    // second.
    return new SettingsNavLinksGroup({}, {[] { return new SettingsSignOutButton; }});
}

SettingsNavLinksGroup *SettingsPageNavBuilder::buildDeleteAccountGroup(const auth::AppUser &user)
{
    const SettingsPage::UserWidgetFactory factory = SettingsPage::deleteAccountRowFactory();
    // Callers get an empty group and not null when no row is installed, so they can use the result
    // without a test.
    if (!factory)
        return new SettingsNavLinksGroup({});
    // The user is copied into the lambda, because the reference passed in may be gone by the time
    // the group makes the row.
    return new SettingsNavLinksGroup({}, {[factory, user] { return factory(user); }});
}

} // namespace features::settings
