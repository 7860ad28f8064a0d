#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {
class AppDestructiveSecondaryButton;
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppSecondaryButton;
class AppSlidingSegmentedControl;
} // namespace common

namespace features::parameters {

// What the inventory sheet answers with: the texts as typed and the chosen currency.
struct InventoryEditResult {
    QString mmText;
    QString priceText;
    PriceCurrency currency = PriceCurrency::tl;
};

// The sheet that adds a sheet thickness to a material's inventory or changes the price of one:
// currency, thickness (fixed when editing) and price per kilogram; when the thickness may go, a
// delete button. It answers with an InventoryEditResult, or with nothing when cancelled,
// dismissed or closed by a deletion.
class InventoryEditSheet : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString languageCode;
        bool isEdit = false;
        // The sheet's title when adding, already translated.
        QString title;
        std::optional<double> initialMm;
        double initialPrice = 0;
        PriceCurrency initialCurrency = PriceCurrency::tl;
        // Only when the thickness may be deleted; gets the sheet so that it can close it.
        std::function<QCoro::Task<void>(QWidget *sheet)> onDelete;
    };

    explicit InventoryEditSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);
    QString sheetTitle() const;

    AppLabeledTextField *mmField() const { return mm_; }
    AppLabeledTextField *priceField() const { return price_; }
    AppSlidingSegmentedControl *currencyControl() const { return currencyControl_; }
    AppLoadingPrimaryButton *saveButton() const { return save_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    AppDestructiveSecondaryButton *deleteButton() const { return delete_; }

    PriceCurrency currency() const { return currency_; }
    void setCurrency(PriceCurrency currency);
    bool hasChanges() const;
    bool canConfirm() const;
    void save();

private:
    void refresh();
    QCoro::Task<void> runDelete();

    Config config_;
    PriceCurrency currency_;
    AppSlidingSegmentedControl *currencyControl_;
    AppLabeledTextField *mm_;
    AppLabeledTextField *price_;
    AppLoadingPrimaryButton *save_;
    AppSecondaryButton *cancel_;
    AppDestructiveSecondaryButton *delete_ = nullptr;
    bool busy_ = false;
};

} // namespace features::parameters

Q_DECLARE_METATYPE(features::parameters::InventoryEditResult)
