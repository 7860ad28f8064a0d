#include "common/common_namespace.h"
#include "common/widgets/settings_form_page.h"

#include "common/widgets/app_shake.h"
#include "common/widgets/settings_form_skeleton.h"
#include "common/widgets/settings_page_gate.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "core/utils/detached_task.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QVBoxLayout>

namespace common {

namespace {
constexpr int kSectionSpacing = 14;
} // namespace

SettingsFormPage::SettingsFormPage(Setup setup, QWidget *parent)
    : SettingsForm(parent)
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
    column->addSpacing(4);
    addSaveButton(column, setup_.saveObjectName, [this] { requestSave(); });
    column->addStretch(1);

    body_->setContent(attachForm(form));
    // The form arrives after its record: its first field takes the focus then, as on opening a
    // desktop form, so typing and Enter (save) work without a click.
    if (!AppKeyboard::focusFirstField(body_))
        body_->setFocus(Qt::OtherFocusReason);
    refresh();
}

} // namespace common
