/*
 * Puts the firm's configurator templates on a settings page that is gated by the right to edit
 * parameters. The constructor lays out the scaffold and header first and then asks the gate; a
 * refusal ends it there, with no card built and no watch started. Otherwise the card goes into the
 * body and the shared template controller is asked to start watching. open() puts the same
 * question about the rights to the gate, so both ways of getting a page are covered.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_configurator_templates_page.h"

#include "common/widgets/settings_single_column_page_body.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/widgets/configurator_templates_parameters_card.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::parameters {

ParametersConfiguratorTemplatesPage::ParametersConfiguratorTemplatesPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("parametersConfiguratorTemplatesPage"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("configurator_templates_title"));
    auto *body = new SettingsSingleColumnPageBody;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, header));
    // The scaffold is already in place, so returning here leaves a page with its header but
    // without content. card_ then keeps its null default, and code that uses card() has to allow
    // for that.
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only")))
        return;

    card_ = new ConfiguratorTemplatesParametersCard;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card_);
    // The stretch takes the spare height, so the card stays at the top.
    column->addStretch(1);
    body->setContent(content);
    // A healthy watch of this firm is kept; a failed one is started again.
    DetachedTask::start(calculator::ConfiguratorTemplateController::instance().startWatching());
}

ParametersConfiguratorTemplatesPage::~ParametersConfiguratorTemplatesPage() = default;

QCoro::Task<void> ParametersConfiguratorTemplatesPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersConfiguratorTemplatesPage; });
}

} // namespace features::parameters
