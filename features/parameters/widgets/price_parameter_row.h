#pragma once

#include "core/models/bom_price_parameter.h"
#include "features/features_namespace.h"
#include "features/parameters/models/price_parameter_row_state.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppLabeledTextField;
}

namespace features::parameters {

class PriceCurrencyToggle;

// One unit price: its name and unit, the value field and the currency switch. Every edit is
// reported with whether the value is a price (a number of at least 0). The number follows the
// app's language.
class PriceParameterRow : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(double value, PriceCurrency currency, bool isValid)>;

    PriceParameterRow(const BomPriceParameter &parameter, OnChanged onChanged, bool withDivider,
                      QWidget *parent = nullptr);

    const QString &key() const { return key_; }
    AppLabeledTextField *valueField() const { return field_; }
    PriceCurrencyToggle *currencyToggle() const { return toggle_; }
    QLabel *nameLabel() const { return name_; }
    QLabel *unitLabel() const { return unit_; }

private:
    void report();
    void relabel();

    QString key_;
    QString storedName_;
    PriceParameterRowState state_;
    OnChanged onChanged_;
    QLabel *name_;
    QLabel *unit_;
    AppLabeledTextField *field_;
    PriceCurrencyToggle *toggle_;
};

} // namespace features::parameters
