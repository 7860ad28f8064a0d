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

#include <map>

namespace features::settings {

namespace {
constexpr char32_t kCompanyGlyph = 0xE0AF;
constexpr char32_t kMailGlyph = 0xE0BE;
constexpr qreal kMaxContentWidth = 720;
const QString kTitleKey = QStringLiteral("nav_settings");

std::map<QString, OfferSettingsShortcutsPage::RowFactory> &temporaryRows()
{
    static std::map<QString, OfferSettingsShortcutsPage::RowFactory> rows;
    return rows;
}

QList<OfferSettingsShortcutsPage::TemporaryShortcut> &temporaryShortcuts()
{
    static QList<OfferSettingsShortcutsPage::TemporaryShortcut> shortcuts;
    return shortcuts;
}
} // namespace

void OfferSettingsShortcutsPage::setTemporaryRow(const QString &key, RowFactory factory)
{
    temporaryRows()[key] = std::move(factory);
}

void OfferSettingsShortcutsPage::clearTemporaryRowsForTesting()
{
    temporaryRows().clear();
}

void OfferSettingsShortcutsPage::addTemporaryShortcut(TemporaryShortcut shortcut)
{
    // Wiring the application again replaces a row instead of doubling it.
    for (TemporaryShortcut &held : temporaryShortcuts()) {
        if (held.titleKey == shortcut.titleKey) {
            held = std::move(shortcut);
            return;
        }
    }
    temporaryShortcuts().append(std::move(shortcut));
}

void OfferSettingsShortcutsPage::clearTemporaryShortcutsForTesting()
{
    temporaryShortcuts().clear();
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
    VyrelThemeScope::followLanguage(this, [companyProfile, archiveEmail] {
        companyProfile->setText(LabelTranslation::translate(QStringLiteral("offer_company_profile_title")));
        archiveEmail->setText(LabelTranslation::translate(QStringLiteral("offer_archive_email_title")));
    });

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
    if (!temporaryShortcuts().isEmpty()) {
        QList<QWidget *> links;
        for (const TemporaryShortcut &shortcut : temporaryShortcuts()) {
            const auto open = shortcut.open;
            auto *link = new AppShortcutLink(AppIconData::duziva(shortcut.glyph), LabelTranslation::translate(shortcut.titleKey),
                                             [this, open] { open(this); });
            const QString key = shortcut.titleKey;
            VyrelThemeScope::followLanguage(link, [link, key] { link->setText(LabelTranslation::translate(key)); });
            links.append(link);
            temporary_.append({key, link});
        }
        DashboardSectionHeader::Options accountHeader;
        accountHeader.titleKey = QStringLiteral("settings_section_general");
        bodyColumn->addWidget(new DashboardSectionHeader(accountHeader));
        bodyColumn->addWidget(new AppShortcutGroup(links, true));
    }
    for (const auto &[key, factory] : temporaryRows()) {
        if (QWidget *row = factory ? factory() : nullptr) {
            bodyColumn->addSpacing(16);
            bodyColumn->addWidget(row);
        }
    }
    bodyColumn->addStretch(1);
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(kTitleKey), body, {}, nullptr, kMaxContentWidth, 24, this);
    VyrelThemeScope::followLanguage(this, [this] { scaffold_->setTitle(LabelTranslation::translate(kTitleKey)); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OfferSettingsShortcutsPage::refresh);
    refresh();
}

QWidget *OfferSettingsShortcutsPage::temporaryShortcut(const QString &titleKey) const
{
    for (const auto &[key, link] : temporary_) {
        if (key == titleKey)
            return link;
    }
    return nullptr;
}

bool OfferSettingsShortcutsPage::showsShortcuts() const
{
    return !shortcuts_->isHidden();
}

void OfferSettingsShortcutsPage::refresh()
{
    shortcuts_->setVisible(OfferSettingsAccessPolicy::currentUserCanManageOfferSettings());
    archiveEmail_->setVisible(OfferSettingsAccessPolicy::currentUserCanManageArchiveEmail());
}

} // namespace features::settings
