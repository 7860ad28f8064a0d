/*
 * Builds a settings tab with two fixed links, to the company profile and the archive e-mail page,
 * and an optional second group supplied from outside. The widgets are created once in the
 * constructor; later changes of user only show or hide the fixed links, and language changes only
 * replace texts. The supplied links sit in a static list that the constructor reads, so they must
 * be set before the page is created.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/offer_settings_shortcuts_page.h"

#include "common/dashboard/dashboard_section_header.h"
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/settings/pages/offer_archive_email_page.h"
#include "features/settings/pages/offer_company_profile_page.h"
#include "features/settings/utils/offer_settings_access_policy.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {
// Both code points lie in Unicode's private use area (E000 to F8FF), so they have a shape only in
// a matching icon font.
constexpr char32_t kCompanyGlyph = 0xE0AF;
constexpr char32_t kMailGlyph = 0xE0BE;
constexpr qreal kMaxContentWidth = 720;
const QString kTitleKey = QStringLiteral("nav_settings");

// The list is created on first use, so it can be filled at any point of start-up, whatever the
// initialization order of other static objects.
QList<OfferSettingsShortcutsPage::TemporaryShortcut> &temporaryShortcutList()
{
    static QList<OfferSettingsShortcutsPage::TemporaryShortcut> shortcuts;
    return shortcuts;
}
} // namespace

// Replaces the whole list; a second call does not append. A page that already exists keeps the
// rows it was built with.
void OfferSettingsShortcutsPage::setTemporaryShortcuts(QList<TemporaryShortcut> shortcuts)
{
    temporaryShortcutList() = std::move(shortcuts);
}

OfferSettingsShortcutsPage::OfferSettingsShortcutsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offerSettingsShortcutsPage"));
    auto *companyProfile = new AppShortcutLink(
        AppIconData::duziva(kCompanyGlyph), LabelTranslation::translate(QStringLiteral("offer_company_profile_title")),
        [this] { DetachedTask::start(OfferCompanyProfilePage::open(this)); });
    companyProfile->setObjectName(QStringLiteral("companyProfileShortcut"));
    auto *archiveEmail = new AppShortcutLink(
        AppIconData::duziva(kMailGlyph), LabelTranslation::translate(QStringLiteral("offer_archive_email_title")),
        [this] { DetachedTask::start(OfferArchiveEmailPage::open(this)); });
    archiveEmail->setObjectName(QStringLiteral("archiveEmailShortcut"));
    companyProfile_ = companyProfile;
    archiveEmail_ = archiveEmail;
    // Captures the typed locals because the members are plain QWidget pointers, which have no
    // setText().
    VyrelThemeScope::followLanguage(this, [companyProfile, archiveEmail] {
        companyProfile->setText(LabelTranslation::translate(QStringLiteral("offer_company_profile_title")));
        archiveEmail->setText(LabelTranslation::translate(QStringLiteral("offer_archive_email_title")));
    });

    // Heading and links share this container, so hiding it in refresh() leaves no lone heading
    // behind.
    shortcuts_ = new QWidget;
    auto *column = new QVBoxLayout(shortcuts_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DashboardSectionHeader::Options header;
    header.titleKey = QStringLiteral("offer_settings_section");
    column->addWidget(new DashboardSectionHeader(header));
    column->addWidget(new AppShortcutGroup({companyProfile, archiveEmail}, true));

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(shortcuts_);
    // With an empty list no section is built and temporaryShortcuts() stays null, which callers
    // have to expect.
    if (!temporaryShortcutList().isEmpty()) {
        temporary_ = new QWidget;
        auto *temporaryColumn = new QVBoxLayout(temporary_);
        temporaryColumn->setContentsMargins(0, 0, 0, 0);
        temporaryColumn->setSpacing(0);
        DashboardSectionHeader::Options general;
        general.titleKey = QStringLiteral("settings_section_general");
        temporaryColumn->addWidget(new DashboardSectionHeader(general));
        QList<QWidget *> links;
        for (const TemporaryShortcut &shortcut : temporaryShortcutList()) {
            // The function is copied into the link, so replacing the list later does not affect
            // this row. It must not be empty: calling an empty std::function throws.
            auto *link = new AppShortcutLink(shortcut.icon, LabelTranslation::translate(shortcut.labelKey),
                                             [this, open = shortcut.open] { open(this); });
            link->setObjectName(shortcut.objectName);
            VyrelThemeScope::followLanguage(link, [link, key = shortcut.labelKey] { link->setText(LabelTranslation::translate(key)); });
            links << link;
        }
        temporaryColumn->addWidget(new AppShortcutGroup(links, true));
        bodyColumn->addWidget(temporary_);
    }
    // The stretch takes the spare height, which keeps the groups at the top.
    bodyColumn->addStretch(1);
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(kTitleKey), body, {}, nullptr, kMaxContentWidth, 24, this);
    VyrelThemeScope::followLanguage(this, [this] { scaffold_->setTitle(LabelTranslation::translate(kTitleKey)); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OfferSettingsShortcutsPage::refresh);
    // The signal reports only later changes, so the user who is already signed in has to be
    // applied here.
    refresh();
}

bool OfferSettingsShortcutsPage::showsShortcuts() const
{
    // Asks for the container's own flag. isVisible() would also be false while the page or one of
    // its parents is not shown, for example in a background tab.
    return !shortcuts_->isHidden();
}

// The two rules combine: a user who passes the first but not the second sees only the company
// profile row, and one who fails the first sees neither, whatever the second says. The supplied
// group is not touched and stays for everyone.
void OfferSettingsShortcutsPage::refresh()
{
    shortcuts_->setVisible(OfferSettingsAccessPolicy::currentUserCanManageOfferSettings());
    archiveEmail_->setVisible(OfferSettingsAccessPolicy::currentUserCanManageArchiveEmail());
}

} // namespace features::settings
