#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace features::orders {

// What the tank cost in lira when its financial record was made. Records made here hold in
// `totalCostTry` the sum of the other four; the assembly premium is in none of them.
struct FinancialRecordCostSnapshot {
    double materialCostTry = 0.0;
    double productionLaborCostTry = 0.0;
    double assemblyLaborCostTry = 0.0;
    double shippingCostTry = 0.0;
    double totalCostTry = 0.0;
    cloud::Timestamp capturedAt;
    // Left empty by this system; a value read from an older record is written back unchanged.
    std::optional<QString> priceParamsVersion;

    QJsonObject toJson() const;
    // The five costs and "capturedAt" are required; throws core::FormatException otherwise.
    static FinancialRecordCostSnapshot fromJson(const QJsonObject &json);

    friend bool operator==(const FinancialRecordCostSnapshot &, const FinancialRecordCostSnapshot &) = default;
};

} // namespace features::orders
