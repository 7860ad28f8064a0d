#include "features/features_namespace.h"
#include "features/settings/pages/about_page.h"

#include "core/utils/installation_settings.h"

#include "common/selection/legal_document_links.h"
#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/settings/widgets/about_page_contact_email_field.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/settings/widgets/settings_sub_page_header.h"
#include "ui/application/app_error_handler.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_brand_icon.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr qreal kAppIconSize = 72;

// The label is made without a parent; the layout it is added to takes it over. Word wrap lets long
// translations break instead of widening the page.
QLabel *centredLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

AboutPage::AboutPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutPage"));
    // Kept as a member because buildContent() later replaces the indicator in this same body,
    // leaving the scaffold and header untouched.
    body_ = new SettingsSingleColumnPageBody;
    auto *progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(new AppCircularProgress(24, VyrelThemeScope::current().colors.primary), 0, Qt::AlignCenter);
    body_->setContent(progress);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, new SettingsSubPageHeader(QStringLiteral("about_title"))));
    // Started last: the coroutine runs at once up to its first wait, so the body has to exist and
    // be in place by then.
    DetachedTask::start(load());
}

QCoro::Task<void> AboutPage::load()
{
    // A failed load comes back as a value in `error` instead of being thrown, so it is dealt with
    // here and does not escape from the detached task.
    const Caught<void> loaded = co_await whileAlive(this, caught(controller_.load()));
    // Without its metadata the page stays on its progress indicator.
    if (loaded.error) {
        AppErrorHandler::presentAfterFrame(loaded.error);
        co_return;
    }
    buildContent();
}

// Runs at most once per page, since the single load is started by the constructor.
void AboutPage::buildContent()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);
    column->addSpacing(24);
    column->addWidget(new AppBrandIcon(kAppIconSize), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *name = centredLabel(QStringLiteral("aboutAppName"));
    name->setFont(theme.typography.large().withWeight(600).font());
    VyrelThemeScope::translateLabel(name, QStringLiteral("app_name"));
    VyrelThemeScope::colorLabel(name, &VyrelColorScheme::foreground);
    column->addWidget(name);
    column->addSpacing(4);
    version_ = centredLabel(QStringLiteral("aboutVersion"));
    VyrelThemeScope::colorLabel(version_, &VyrelColorScheme::mutedForeground);
    column->addWidget(version_);

    auto *description = new QLabel;
    description->setWordWrap(true);
    VyrelThemeScope::translateLabel(description, QStringLiteral("about_description"));
    VyrelThemeScope::colorLabel(description, &VyrelColorScheme::foreground);
    column->addSpacing(16);
    column->addWidget(new SettingsGroupedSectionCard(QStringLiteral("about_app_section"), description));
    // What this installation does not set is left out, heading and all: no empty address to
    // copy, no heading over nothing.
    if (!core::InstallationSettings::current().supportContactEmail.trimmed().isEmpty()) {
        column->addSpacing(16);
        auto *contact = new SettingsGroupedSectionCard(QStringLiteral("about_contact_section"), new AboutPageContactEmailField);
        contact->setObjectName(QStringLiteral("aboutContactSection"));
        column->addWidget(contact);
    }
    // Built before its heading because the widget itself knows whether there is any link to show.
    auto *links = new LegalDocumentLinks(LegalDocumentLinks::Layout::stacked);
    if (links->links().isEmpty()) {
        // It has no parent yet, so nothing else would free it.
        delete links;
    } else {
        column->addSpacing(16);
        SettingsGroupedSectionCard::Options unwrapped;
        unwrapped.wrapInCard = false;
        auto *legal = new SettingsGroupedSectionCard(QStringLiteral("about_legal_section"), links, unwrapped);
        legal->setObjectName(QStringLiteral("aboutLegalSection"));
        column->addWidget(legal);
    }
    column->addSpacing(24);
    copyright_ = centredLabel(QStringLiteral("aboutCopyright"));
    VyrelThemeScope::colorLabel(copyright_, &VyrelColorScheme::mutedForeground);
    column->addWidget(copyright_);
    column->addStretch(1);
    body_->setContent(content);
    // Registered after both labels are set, because relabel() writes to both. The direct call that
    // follows gives them their first text.
    VyrelThemeScope::followLanguage(content, [this] { relabel(); });
    relabel();
}

void AboutPage::relabel()
{
    if (!controller_.metadata() || !version_)
        return;
    version_->setText(AboutPageController::versionLine(*controller_.metadata()));
    copyright_->setText(AboutPageController::copyrightLine(*controller_.metadata()));
}

} // namespace features::settings
