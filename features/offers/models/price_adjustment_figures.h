#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// What the price-adjustment screen shows, computed afresh by PriceAdjustmentState on every
// request. Plain values: nothing here follows the state by itself.

// The selling price of one tank. `exclVat` and `inclVat` are in the display currency,
// `finalPriceTl` is lira without VAT (the figure handed to the create-offer form and to the
// revision save).
struct PriceAdjustmentPreview {
    double exclVat = 0.0;
    double inclVat = 0.0;
    double finalPriceTl = 0.0;

    friend bool operator==(const PriceAdjustmentPreview &, const PriceAdjustmentPreview &) = default;
};

// The price card's figures.
struct PriceAdjustmentViewData {
    QString currencyCode;
    double previewExclVat = 0.0;
    double previewInclVat = 0.0;
    // "$", "€" or "₺".
    QString currencySymbol;
    // Only ever set for a manager: staff are held at or above cost by their floors.
    bool isBelowCost = false;
};

// An offer being edited whose stored price is not what the same terms give at today's prices
// (the price list or the rates moved since it was made). Both for one tank with VAT, in the
// offer's currency.
struct OfferPriceChange {
    double offerPriceInclVat = 0.0;
    double todayPriceInclVat = 0.0;
    QString currencyCode;

    friend bool operator==(const OfferPriceChange &, const OfferPriceChange &) = default;
};

// The discount card's limits. Amounts are in the display currency with VAT.
struct DiscountCardLimits {
    double maxPercent = 0.0;
    double maxAmountInclVat = 0.0;
    // Staff typed an amount above `maxAmountInclVat`.
    bool exceedsMaxAmount = false;
    // The discount amount field shows its error state.
    bool showAmountError = false;
};

// The manual price card's limits. Amounts are in the display currency with VAT.
struct ManualPriceCardLimits {
    double minPriceInclVat = 0.0;
    // 1 - minimum / base, within 0..1.
    double maxDiscountFraction = 0.0;
    // Staff typed a positive price below the minimum.
    bool isBelowMinimum = false;
    // The manual price field shows its error state.
    bool showError = false;
    // The discount or margin the typed price implies, translated; none when it implies neither.
    std::optional<QString> comparisonText;
    // A manual price is in force (the card's active badge).
    bool isManualActive = false;
};

} // namespace features::offers
