#pragma once

#include "core/models/bom_price_parameter.h"
#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::parameters {

class PriceParameterRow;

// The unit prices of a page in one card, a row per price in the given order. An empty list
// shows nothing.
class PriceParametersListCard : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const BomPriceParameter &parameter, double value, PriceCurrency currency,
                                         bool isValid)>;

    PriceParametersListCard(const QList<BomPriceParameter> &parameters, OnChanged onChanged, QWidget *parent = nullptr);

    const QList<PriceParameterRow *> &rows() const { return rows_; }
    PriceParameterRow *row(const QString &key) const;

private:
    QList<PriceParameterRow *> rows_;
};

} // namespace features::parameters
