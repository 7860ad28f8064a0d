/*
 * Creates a row widget per price parameter and stacks them in one card. Each row's edits are
 * passed on to the shared callback together with the parameter the row was built from.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/price_parameters_list_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "features/parameters/widgets/price_parameter_row.h"

#include <QVBoxLayout>

namespace features::parameters {

PriceParametersListCard::PriceParametersListCard(const QList<BomPriceParameter> &parameters, OnChanged onChanged,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("priceParametersListCard"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    if (parameters.isEmpty()) {
        hide();
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const BomPriceParameter parameter = parameters.at(i);
        // The lambda owns a copy of the parameter, which still holds the value from construction;
        // the edited one comes in value. With three parameters, rows 0 and 1 get a divider and row
        // 2 does not, as 3 < 3 is false.
        auto *row = new PriceParameterRow(
            parameter,
            [parameter, onChanged](double value, PriceCurrency currency, bool isValid) {
                if (onChanged)
                    onChanged(parameter, value, currency, isValid);
            },
            i + 1 < parameters.size());
        rows_.append(row);
        column->addWidget(row);
    }
    frame->addWidget(new DashboardListCard(content, {}, QMargins(16, 4, 16, 4)));
}

// Gives the first row with the key, or null when no row has it, as with an empty list.
PriceParameterRow *PriceParametersListCard::row(const QString &key) const
{
    for (PriceParameterRow *row : rows_) {
        if (row->key() == key)
            return row;
    }
    return nullptr;
}

} // namespace features::parameters
