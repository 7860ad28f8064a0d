/*
 * Writes and reads the cost part of a financial record as plain JSON, with the date as text.
 * FinancialRecord calls both methods for its nested snapshot and handles the document's timestamp
 * and real types itself.
 */
#include "features/orders/domain/financial_record_cost_snapshot.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

namespace features::orders {

namespace {

// FinancialRecord::toFirestore spells the five cost keys out again, so a change to one of them
// must be made there too.
const QString kMaterialCostTry = QStringLiteral("materialCostTry");
const QString kProductionLaborCostTry = QStringLiteral("productionLaborCostTry");
const QString kAssemblyLaborCostTry = QStringLiteral("assemblyLaborCostTry");
const QString kShippingCostTry = QStringLiteral("shippingCostTry");
const QString kTotalCostTry = QStringLiteral("totalCostTry");
const QString kCapturedAt = QStringLiteral("capturedAt");
const QString kPriceParamsVersion = QStringLiteral("priceParamsVersion");

} // namespace

QJsonObject FinancialRecordCostSnapshot::toJson() const
{
    QJsonObject json;
    json.insert(kMaterialCostTry, materialCostTry);
    json.insert(kProductionLaborCostTry, productionLaborCostTry);
    json.insert(kAssemblyLaborCostTry, assemblyLaborCostTry);
    json.insert(kShippingCostTry, shippingCostTry);
    json.insert(kTotalCostTry, totalCostTry);
    json.insert(kCapturedAt, OrderDateText::format(capturedAt));
    // Left out when empty, so a snapshot without a version reads back without one.
    if (priceParamsVersion)
        json.insert(kPriceParamsVersion, *priceParamsVersion);
    return json;
}

FinancialRecordCostSnapshot FinancialRecordCostSnapshot::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Cost snapshot"));
    FinancialRecordCostSnapshot snapshot;
    snapshot.materialCostTry = read.requiredNumber(kMaterialCostTry);
    snapshot.productionLaborCostTry = read.requiredNumber(kProductionLaborCostTry);
    snapshot.assemblyLaborCostTry = read.requiredNumber(kAssemblyLaborCostTry);
    snapshot.shippingCostTry = read.requiredNumber(kShippingCostTry);
    // The total is taken as stored and not added up again: costs of 100, 50, 30 and 20 with a
    // stored total of 210 give 210, not 200.
    snapshot.totalCostTry = read.requiredNumber(kTotalCostTry);
    snapshot.capturedAt = read.requiredDate(kCapturedAt);
    snapshot.priceParamsVersion = read.optionalText(kPriceParamsVersion);
    return snapshot;
}

} // namespace features::orders
