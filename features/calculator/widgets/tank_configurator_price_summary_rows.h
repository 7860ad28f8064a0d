#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace features::calculator {

// The price without and with VAT in the display currency: a label at the left, cut when short
// of room, and the amount at the right on the same baseline. The compact form (the volume card)
// spaces the two rows a little more than the selling-price card does.
class TankConfiguratorPriceSummaryRows : public QWidget {
    Q_OBJECT

public:
    explicit TankConfiguratorPriceSummaryRows(bool compact, QWidget *parent = nullptr);

    // Amounts in `currencyCode`; an absent amount (no rate for the currency) shows "-".
    void setAmounts(std::optional<double> exclVat, std::optional<double> inclVat,
                    const QString &currencyCode, const QString &languageCode);

    QString exclVatLabel() const;
    QString exclVatAmount() const;
    QString inclVatLabel() const;
    QString inclVatAmount() const;

private:
    class Row;
    Row *exclVat_;
    Row *inclVat_;
};

} // namespace features::calculator
