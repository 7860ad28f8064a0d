#pragma once

#include "common/widgets/sheets/app_list_item_editor_sheet.h"
#include "core/models/payment_type_config.h"
#include "features/features_namespace.h"
#include "features/parameters/models/payment_type_editor_draft.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>

#include <functional>
#include <optional>

namespace common {
class VyrelButton;
} // namespace common

namespace features::parameters {

// The sheet that adds a payment type or edits one: its label, the size of its price adjustment
// with a sign toggle in front, and, when editing, delete. The sheet closes only once the write
// went through; a refused write leaves it open with what was typed.
class PaymentTypeEditorSheet : public AppListItemEditorSheet {
    Q_OBJECT

public:
    struct Config {
        QString titleKey;
        QString confirmKey;
        std::optional<PaymentTypeConfig> editing;
        // True when the list with the draft was written.
        std::function<QCoro::Task<bool>(PaymentTypeConfig)> onSubmit;
        // Only when editing; runs after the user confirmed and the sheet closed.
        std::function<QCoro::Task<void>()> onDelete;
    };

    explicit PaymentTypeEditorSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);

    const PaymentTypeEditorDraft &draft() const { return draft_; }
    AppLabeledTextField *labelField() const { return label_; }
    AppLabeledTextField *adjustmentField() const { return adjustment_; }
    VyrelButton *signToggle() const { return sign_; }

    QCoro::Task<void> submit();
    QCoro::Task<void> runDelete();

private:
    void onAdjustmentChanged(const QString &text);
    void refresh() override;

    Config config_;
    PaymentTypeEditorDraft draft_;
    AppLabeledTextField *label_;
    AppLabeledTextField *adjustment_;
    VyrelButton *sign_;
};

} // namespace features::parameters
