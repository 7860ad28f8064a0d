#include "features/features_namespace.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"
#include "features/parameters/widgets/parameters_list_item_sheet_flow.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "ui/navigation/app_navigator.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
} // namespace

ProductionStageEditorSheet::ProductionStageEditorSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , draft_(config_.initialLabel)
{
    setObjectName(QStringLiteral("productionStageEditor"));
    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(QStringLiteral("production_stage_label"));
    options.hint = LabelTranslation::translate(QStringLiteral("enter_production_stage"));
    options.capitalization = AppTextCapitalization::words;
    options.inputAction = AppTextInputAction::done;
    options.maxLength = ProductionStageEditorDraft::kMaxLength;
    options.onChanged = [this](const QString &text) {
        draft_.setLabel(text);
        refresh();
    };
    options.onSubmitted = [this](const QString &) { DetachedTask::start(submit()); };
    label_ = new AppLabeledTextField(options);
    label_->setObjectName(QStringLiteral("productionStageLabelField"));
    label_->setText(draft_.label());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label_);

    confirm_ = new AppLoadingPrimaryButton(false, [this] { DetachedTask::start(submit()); },
                                           LabelTranslation::translate(config_.confirmKey));
    confirm_->setExpanded(true);
    confirm_->setObjectName(QStringLiteral("productionStageConfirm"));
    cancel_ = new AppSecondaryButtonExpanded([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                             LabelTranslation::translate(QStringLiteral("cancel")), 44);
    cancel_->setObjectName(QStringLiteral("productionStageCancel"));
    if (config_.onDelete) {
        delete_ = new AppDestructiveSecondaryButton(
            [this] { DetachedTask::start(runDelete()); },
            LabelTranslation::translate(QStringLiteral("delete_production_stage")), AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(QStringLiteral("productionStageDelete"));
    }
    refresh();
}

QFuture<QVariant> ProductionStageEditorSheet::show(QWidget *context, Config config)
{
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *editor = new ProductionStageEditorSheet(config);
        return new AppFormSheetFrame(LabelTranslation::translate(config.titleKey), editor,
                                     {editor->confirmButton(), editor->cancelButton()}, editor->deleteButton());
    });
}

QCoro::Task<void> ProductionStageEditorSheet::submit()
{
    if (!draft_.canConfirm() || submitting_ || !config_.onSubmit)
        co_return;
    const QString label = draft_.trimmedLabel();
    submitting_ = true;
    refresh();
    co_await ParametersListItemSheetFlow::submit(
        this, [this, label] { return config_.onSubmit(label); },
        [this] {
            submitting_ = false;
            refresh();
        });
}

QCoro::Task<void> ProductionStageEditorSheet::runDelete()
{
    if (!config_.onDelete || submitting_)
        co_return;
    co_await ParametersListItemSheetFlow::confirmDelete(this, config_.onDelete, QStringLiteral("delete_production_stage"),
                                                        QStringLiteral("production_stage_delete_title"), QStringLiteral("production_stage_delete_confirm"));
}

void ProductionStageEditorSheet::refresh()
{
    confirm_->setLoadingState(submitting_);
    confirm_->setEnabled(draft_.canConfirm() && !submitting_);
    cancel_->setEnabled(!submitting_);
    if (delete_)
        delete_->setEnabled(!submitting_);
}

} // namespace features::parameters
