/*
 * Runs a price list page from the functions in its Config. build lays out the leading widgets, the
 * list card and the save button; each edit goes through update, then refresh sets the button from
 * canSave and saving_. save checks the rights and the form, awaits the configured save, and closes
 * the page on success.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/price_parameters_editor_page.h"

#include "common/inputs/app_form_state.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/parameters/widgets/price_parameters_list_card.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::parameters {

PriceParametersEditorPage::PriceParametersEditorPage(QWidget *parent)
    : QWidget(parent)
{
}

PriceParametersEditorPage::~PriceParametersEditorPage() = default;

// To be called once, from the derived constructor. It calls parameters() and canSave() at once, so
// whatever they read must be ready.
void PriceParametersEditorPage::build(Config config)
{
    config_ = std::move(config);
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), config_.titleKey);
    auto *body = new SettingsSingleColumnPageBody;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, header));

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (QWidget *widget : config_.leading)
        column->addWidget(widget);
    listCard_ = new PriceParametersListCard(
        config_.parameters(), [this](const BomPriceParameter &parameter, double value, PriceCurrency currency, bool isValid) {
            config_.update(parameter.key(), value, currency, isValid);
            refresh();
        });
    column->addWidget(listCard_);
    saveButton_ = new SettingsSaveButton([this] { requestSave(); });
    saveButton_->setObjectName(QStringLiteral("priceParametersSave"));
    column->addWidget(saveButton_);
    column->addStretch(1);
    formState_ = std::make_unique<AppFormState>(form);
    shake_ = new AppShake(form);
    body->setContent(shake_);
    refresh();
}

bool PriceParametersEditorPage::hasUnsavedChanges() const
{
    // canSave is tested first because calling an empty std::function throws; a page not yet built
    // therefore reports no changes.
    return !saving_ && config_.canSave && config_.canSave();
}

// A plain void entry for the button. The task runs detached, so save reports its own outcome.
void PriceParametersEditorPage::requestSave()
{
    DetachedTask::start(save());
}

QCoro::Task<void> PriceParametersEditorPage::save()
{
    // A second press during a save ends here without a message.
    if (saving_)
        co_return;
    // The rights as the signed-in user's record says now, not as the page was opened with.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return;
    }
    // Checked before saving_ is set, so a form that fails leaves the button as it was.
    if (!AppFormStateValidation::validateWithFeedback(*formState_))
        co_return;
    saving_ = true;
    refresh();
    // Gives the event loop a turn so the saving state can be painted before the save starts.
    // saving_ is already true, so a press in this gap starts nothing.
    co_await whileAlive(this, yieldToUi());
    // An exception arrives as outcome.error, so saving_ is cleared and the button refreshed on
    // failure too.
    const Caught<OrganizationSettingsSaveResult> outcome = co_await whileAlive(this, caught(config_.save()));
    saving_ = false;
    refresh();
    if (outcome.error) {
        AppErrorHandler::presentAfterFrame(outcome.error);
        co_return;
    }
    if (const auto failure = ParametersSaveFeedback::failureMessage(*outcome.value)) {
        AppSnackBar::show(this, *failure, AppSnackBarType::alert);
        co_return;
    }
    const AppRoute *route = AppRoute::of(this);
    // If the page's route is no longer the active one, the save stands but neither the message nor
    // the pop follows. A page without a route goes on.
    if (route && !route->isActive())
        co_return;
    AppSnackBar::show(this, LabelTranslation::translate(config_.savedKey), AppSnackBarType::info);
    AppNavigator::popRouteOf(this);
}

void PriceParametersEditorPage::refresh()
{
    // The list card is made before the button, so a change reported in between would find no
    // button here.
    if (!saveButton_)
        return;
    saveButton_->setSaving(saving_);
    saveButton_->setSaveAllowed(config_.canSave && config_.canSave());
}

} // namespace features::parameters
