/*
 * Builds a sheet around draft_, which follows the label field. The confirm button and the field's
 * submit action both start submit(), which checks the draft and hands the write to submitWrite();
 * delete goes through runDelete() to confirmDelete().
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"

#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"

#include <QCoroFuture>

namespace features::parameters {

// config_ has to stay declared before draft_, which reads the initial label from it after the
// parameter was moved away.
ProductionStageEditorSheet::ProductionStageEditorSheet(Config config, QWidget *parent)
    : AppListItemEditorSheet(QStringLiteral("productionStageEditor"), parent)
    , config_(std::move(config))
    , draft_(config_.initialLabel)
{
    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(QStringLiteral("production_stage_label"));
    options.hint = LabelTranslation::translate(QStringLiteral("enter_production_stage"));
    options.capitalization = AppTextCapitalization::words;
    options.inputAction = AppTextInputAction::done;
    options.maxLength = ProductionStageEditorDraft::kMaxLength;
    options.onSubmitted = [this](const QString &) { DetachedTask::start(submit()); };
    label_ = addNameField(options, QStringLiteral("productionStageLabelField"), draft_.label(),
                          [this](const QString &text) { draft_.setLabel(text); });

    Actions actions;
    actions.objectNamePrefix = QStringLiteral("productionStage");
    actions.confirmKey = config_.confirmKey;
    actions.onConfirm = [this] { DetachedTask::start(submit()); };
    // With no callback the action is left empty; runDelete() checks again because it is public and
    // can be called without the button.
    if (config_.onDelete)
        actions.onDelete = [this] { DetachedTask::start(runDelete()); };
    actions.deleteKey = QStringLiteral("delete_production_stage");
    addActions(actions);
    refresh();
}

QFuture<QVariant> ProductionStageEditorSheet::show(QWidget *context, Config config)
{
    return AppListItemEditorSheet::show(context, config.titleKey, [config] { return new ProductionStageEditorSheet(config); });
}

QCoro::Task<void> ProductionStageEditorSheet::submit()
{
    // Submitting from the keyboard doesn't pass through the confirm button, so the conditions are
    // checked here as well.
    if (!draft_.canConfirm() || submitting_ || !config_.onSubmit)
        co_return;
    // Copied before the write starts, so typing in the meantime doesn't change what is written.
    const QString label = draft_.trimmedLabel();
    co_await submitWrite([this, label] { return config_.onSubmit(label); });
}

QCoro::Task<void> ProductionStageEditorSheet::runDelete()
{
    if (!config_.onDelete || submitting_)
        co_return;
    co_await confirmDelete(config_.onDelete, QStringLiteral("delete_production_stage"),
                           QStringLiteral("production_stage_delete_title"), QStringLiteral("production_stage_delete_confirm"));
}

void ProductionStageEditorSheet::refresh()
{
    refreshActions(draft_.canConfirm());
}

} // namespace features::parameters
