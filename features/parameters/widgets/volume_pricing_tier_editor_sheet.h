#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"
#include "features/parameters/models/volume_pricing_tier_editor_draft.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppSecondaryButton;
class AppDestructiveSecondaryButton;
} // namespace common

namespace features::parameters {

// The sheet that adds a volume tier or edits one: the minimum volume (not for the base tier),
// the margin and the largest discount, each checked as it is typed. Confirm is possible only
// for a valid form and, when editing, a change; a tier that is not the base tier can be deleted
// after a confirmation.
class VolumePricingTierEditorSheet : public QWidget {
    Q_OBJECT

public:
    struct Config {
        VolumePricingTierEditorDraft draft;
        QString titleKey;
        QString confirmKey;
        // The tier the sheet closes with.
        std::function<void(const VolumePricingTier &)> onSubmit;
        // Only for a tier that is not the base tier.
        std::function<QCoro::Task<void>()> onDelete;
    };

    explicit VolumePricingTierEditorSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);

    const VolumePricingTierEditorDraft &draft() const { return config_.draft; }
    // None for the base tier.
    AppLabeledTextField *minVolumeField() const { return minVolume_; }
    AppLabeledTextField *marginField() const { return margin_; }
    AppLabeledTextField *maxDiscountField() const { return discount_; }
    QLabel *hintLabel() const { return hint_; }
    AppLoadingPrimaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    AppDestructiveSecondaryButton *deleteButton() const { return delete_; }

    void submit();
    QCoro::Task<void> deleteTier();

private:
    AppLabeledTextField *numberField(const QString &labelKey, const QString &objectPrefix, const QString &text,
                                     const QString &suffix, std::function<std::optional<QString>()> check,
                                     std::function<void(const QString &)> store);
    void refresh();

    Config config_;
    AppLabeledTextField *minVolume_ = nullptr;
    AppLabeledTextField *margin_ = nullptr;
    AppLabeledTextField *discount_ = nullptr;
    QLabel *hint_ = nullptr;
    AppLoadingPrimaryButton *confirm_ = nullptr;
    AppSecondaryButton *cancel_ = nullptr;
    AppDestructiveSecondaryButton *delete_ = nullptr;
    bool busy_ = false;
};

} // namespace features::parameters
