#pragma once

#include "features/features_namespace.h"
#include "features/parameters/models/production_stage_editor_draft.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace common {
class AppDestructiveSecondaryButton;
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppSecondaryButtonExpanded;
} // namespace common

namespace features::parameters {

// The sheet that adds a production stage or renames one, and, when renaming, deletes it. It
// closes only once the write went through; a refused write leaves it open with what was typed.
class ProductionStageEditorSheet : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString titleKey;
        QString confirmKey;
        QString initialLabel;
        // True when the list with the trimmed label was written.
        std::function<QCoro::Task<bool>(QString)> onSubmit;
        // Only when renaming; runs after the user confirmed and the sheet closed.
        std::function<QCoro::Task<void>()> onDelete;
    };

    explicit ProductionStageEditorSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);

    const ProductionStageEditorDraft &draft() const { return draft_; }
    AppLabeledTextField *labelField() const { return label_; }
    AppLoadingPrimaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButtonExpanded *cancelButton() const { return cancel_; }
    AppDestructiveSecondaryButton *deleteButton() const { return delete_; }

    QCoro::Task<void> submit();
    QCoro::Task<void> runDelete();

private:
    void refresh();

    Config config_;
    ProductionStageEditorDraft draft_;
    AppLabeledTextField *label_;
    AppLoadingPrimaryButton *confirm_;
    AppSecondaryButtonExpanded *cancel_;
    AppDestructiveSecondaryButton *delete_ = nullptr;
    bool submitting_ = false;
};

} // namespace features::parameters
