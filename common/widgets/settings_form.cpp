/*
 * Runs the save cycle that settings forms share. A subclass attaches its fields and save button,
 * then asks beginSave() for permission and hands its write to runSave(). The saving_ flag ties
 * these together: refresh() turns it into the button's state and the hold on back navigation, so
 * each change of the flag is followed by a refresh().
 */
#include "common/common_namespace.h"
#include "common/widgets/settings_form.h"

#include "common/inputs/app_form_state.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QVBoxLayout>

namespace common {

SettingsForm::SettingsForm(QWidget *parent)
    : QWidget(parent)
{
}

SettingsForm::~SettingsForm() = default;

AppLoadingPrimaryButton *SettingsForm::addSaveButton(QVBoxLayout *column, const QString &objectName,
                                                     std::function<void()> onPressed)
{
    save_ = new AppLoadingPrimaryButton(false, std::move(onPressed), LabelTranslation::translate(QStringLiteral("save")));
    save_->setExpanded(true);
    save_->setObjectName(objectName);
    // Enter in any field of the form saves, as a desktop form's default button does.
    AppKeyboard::setDefaultButton(save_);
    VyrelThemeScope::followLanguage(save_, [this] { save_->setText(LabelTranslation::translate(QStringLiteral("save"))); });
    column->addWidget(save_);
    return save_;
}

AppShake *SettingsForm::attachForm(QWidget *form)
{
    formState_ = std::make_unique<AppFormState>(form);
    shake_ = new AppShake(form);
    return shake_;
}

void SettingsForm::refresh()
{
    // Until addSaveButton() has run there is nothing to refresh, and refreshSections() is not
    // called either.
    if (!save_)
        return;
    refreshSections();
    save_->setLoadingState(saving_);
    save_->setEnabled(canSave() && !saving_);
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, saving_);
}

bool SettingsForm::beginSave()
{
    // False while a save runs or before attachForm(). This only checks; saving_ is raised by
    // runSave().
    if (saving_ || !formState_)
        return false;
    return AppFormStateValidation::validateWithFeedback(*formState_);
}

QCoro::Task<SettingsForm::SaveOutcome> SettingsForm::storedAs(QCoro::Task<void> write, QString savedKey)
{
    // A write that throws leaves here, so the stored outcome is returned only after it has
    // succeeded.
    co_await std::move(write);
    co_return SaveOutcome{true, savedKey};
}

QCoro::Task<void> SettingsForm::runSave(std::function<QCoro::Task<SaveOutcome>()> write, std::function<void()> onSaved)
{
    // Raised before the first suspension, so a second press during the yield already fails in
    // beginSave().
    saving_ = true;
    refresh();
    co_await whileAlive(this, yieldToUi());
    const Caught<SaveOutcome> outcome = co_await whileAlive(this, caught(write()));
    saving_ = false;
    // The error is checked first, as outcome.value is read only when there is none.
    if (outcome.error) {
        refresh();
        AppErrorHandler::presentAfterFrame(outcome.error);
        co_return;
    }
    if (!outcome.value->saved) {
        refresh();
        if (!outcome.value->messageKey.isEmpty())
            AppSnackBar::show(this, LabelTranslation::translate(outcome.value->messageKey), AppSnackBarType::alert);
        co_return;
    }
    // Runs with saving_ already false but before refresh(), so the button's state reflects
    // whatever onSaved changed. The route is popped last, after the hold on back navigation is
    // lifted and the message shown.
    if (onSaved)
        onSaved();
    refresh();
    AppSnackBar::show(this, LabelTranslation::translate(outcome.value->messageKey), AppSnackBarType::info);
    AppNavigator::popRouteOf(this);
}

} // namespace common
