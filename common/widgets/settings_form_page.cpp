#include "common/common_namespace.h"
#include "common/widgets/settings_form_page.h"

#include "common/inputs/app_form_state.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/settings_form_skeleton.h"
#include "common/widgets/settings_page_gate.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace common {

namespace {
constexpr int kSectionSpacing = 14;
} // namespace

SettingsFormPage::SettingsFormPage(Setup setup, QWidget *parent)
    : QWidget(parent)
    , setup_(std::move(setup))
{
    setObjectName(setup_.objectName);
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), setup_.titleKey);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));

    // The back end refuses the documents to everyone else as well; the page does not even ask.
    if (SettingsPageGate::refuse(this, setup_.allowed, setup_.refusalKey)) {
        refused_ = true;
        loading_ = false;
        return;
    }
    body_->setContent(new SettingsFormSkeleton(setup_.skeletonHeights));
}

SettingsFormPage::~SettingsFormPage() = default;

void SettingsFormPage::startLoading()
{
    if (!refused_)
        DetachedTask::start(load());
}

void SettingsFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(setup_.formObjectName);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    buildSections(column);

    save_ = new AppLoadingPrimaryButton(false, [this] { requestSave(); }, LabelTranslation::translate(QStringLiteral("save")));
    save_->setExpanded(true);
    save_->setObjectName(setup_.saveObjectName);
    VyrelThemeScope::followLanguage(save_, [this] { save_->setText(LabelTranslation::translate(QStringLiteral("save"))); });
    column->addSpacing(4);
    column->addWidget(save_);
    column->addStretch(1);

    formState_ = std::make_unique<AppFormState>(form);
    shake_ = new AppShake(form);
    body_->setContent(shake_);
    // No field or row starts focused: the form opens to be read first.
    body_->setFocus(Qt::OtherFocusReason);
    refresh();
}

void SettingsFormPage::refresh()
{
    if (!save_)
        return;
    refreshSections();
    save_->setLoadingState(saving_);
    save_->setEnabled(canSave() && !saving_);
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, saving_);
}

bool SettingsFormPage::beginSave()
{
    if (saving_ || !formState_)
        return false;
    return AppFormStateValidation::validateWithFeedback(*formState_);
}

} // namespace common
