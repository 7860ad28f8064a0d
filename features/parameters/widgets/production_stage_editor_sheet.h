#pragma once

#include "common/widgets/sheets/app_list_item_editor_sheet.h"
#include "features/features_namespace.h"
#include "features/parameters/models/production_stage_editor_draft.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>

#include <functional>

namespace features::parameters {

// The sheet that adds a production stage or renames one, and, when renaming, deletes it. It
// closes only once the write went through; a refused write leaves it open with what was typed.
class ProductionStageEditorSheet : public AppListItemEditorSheet {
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

    QCoro::Task<void> submit();
    QCoro::Task<void> runDelete();

private:
    void refresh() override;

    Config config_;
    ProductionStageEditorDraft draft_;
    AppLabeledTextField *label_;
};

} // namespace features::parameters
