#include "features/offers/domain/offer.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/utils/offer_document_totals.h"
#include "features/offers/utils/offer_money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace features;
using namespace features::offers;

namespace {

// Each figure is rounded once from the exact price of one tank: the unit price (so that the
// printed unit price times the quantity is the printed amount) and the total with VAT, which is
// what the customer was shown for every tank together.
TEST(OfferMoney, EachTotalIsRoundedOnceFromTheExactPrice)
{
    struct Row {
        double unit;
        qint64 quantity;
        double kdvRate;
        double unitCents;
        double exclVat;
        double inclVat;
    };
    const Row rows[] = {
        {12345.678901, 1, 20, 12345.68, 12345.68, 14814.81},
        // 999 tanks at 12.344999: unrounded, the total would be 12,332.65 while the printed unit
        // price times the quantity makes 12,327.66; with VAT the exact 14,799.1848.
        {12.344999, 999, 20, 12.34, 12327.66, 14799.18},
        // Three tanks at 400.00 with VAT: 1,200.00, not 999.99 × 1.2.
        {1000.0 / 3, 3, 20, 333.33, 999.99, 1200.00},
        {260.41666666, 2, 18, 260.42, 520.84, 614.58},
        // No offer is priced for fewer than one tank.
        {99.999, 0, 20, 100, 100, 120},
    };
    for (const Row &row : rows) {
        const OfferMoney::Prices prices = OfferMoney::pricesFor(row.unit, row.quantity, row.kdvRate);
        EXPECT_EQ(prices.unitPriceExclVat, row.unitCents) << row.unit;
        EXPECT_EQ(prices.priceExclVat, row.exclVat) << row.unit;
        EXPECT_EQ(prices.priceInclVat, row.inclVat) << row.unit;
    }
}

TEST(OfferMoney, EveryFigureMustBeANumber)
{
    const double notNumbers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    const Offer fine;
    EXPECT_TRUE(OfferMoney::hasFiniteFigures(fine));
    EXPECT_NO_THROW(OfferMoney::assertFinite(fine));
    for (const double bad : notNumbers) {
        for (int field = 0; field < 5; ++field) {
            Offer offer;
            switch (field) {
            case 0: offer.priceExclVat = bad; break;
            case 1: offer.priceInclVat = bad; break;
            case 2: offer.exchangeRate = bad; break;
            case 3: offer.discountAmountInclVat = bad; break;
            default: offer.revisionOperationalCostInclVat = bad; break;
            }
            EXPECT_FALSE(OfferMoney::hasFiniteFigures(offer)) << field;
            EXPECT_THROW(OfferMoney::assertFinite(offer), OfferPriceNotFiniteException) << field;
        }
    }
}

Offer storedOffer(double exclVat, double inclVat, qint64 quantity)
{
    Offer offer;
    offer.currency = QStringLiteral("USD");
    offer.priceExclVat = exclVat;
    offer.priceInclVat = inclVat;
    offer.quantity = quantity;
    return offer;
}

// What a document prints for stored offers, old (unrounded) ones among them.
TEST(OfferDocumentTotals, PrintedFiguresAddUpForNewAndOldOffers)
{
    struct Row {
        const char *name;
        Offer offer;
        qint64 quantity;
        double unit;
        double amount;
        double operationalCost;
        double subtotal;
        double vat;
        double total;
    };
    Offer revision = storedOffer(1000.0 / 3 * 3, 1200, 3);
    revision.isRevision = true;
    revision.revisionOperationalCostInclVat = 1000;
    revision.revisionOperationalCostBearer = QStringLiteral("customer");
    Offer vatFree = storedOffer(100, 120, 3);
    vatFree.isVatFree = true;
    const Row rows[] = {
        {"the example, built", storedOffer(12345.68, 14814.82, 1), 1, 12345.68, 12345.68, 0, 12345.68, 2469.14, 14814.82},
        // Stored unrounded, the total with VAT was 14,814.8146812: it prints as it always did,
        // and the VAT line is what it leaves of the subtotal.
        {"the example, stored unrounded", storedOffer(12345.678901, 12345.678901 * 1.2, 1), 1, 12345.68, 12345.68, 0,
         12345.68, 2469.13, 14814.81},
        // 100 for three tanks: 33.33 each is 99.99; the agreed 120.00 stays and the VAT takes the
        // difference.
        {"old, three tanks", storedOffer(100, 120, 3), 3, 33.33, 99.99, 0, 99.99, 20.01, 120},
        {"old, 999 tanks", storedOffer(12.344999 * 999, 12.344999 * 999 * 1.2, 999), 999, 12.34, 12327.66, 0, 12327.66,
         2471.52, 14799.18},
        // 1,000 with VAT is 833.33 without.
        {"revision, customer's cost", revision, 3, 333.33, 999.99, 833.33, 1833.32, 366.68, 2200},
        {"VAT-free", vatFree, 3, 33.33, 99.99, 0, 99.99, 0, 99.99},
        {"quantity 0 prints as one tank", storedOffer(50, 60, 0), 1, 50, 50, 0, 50, 10, 60},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const OfferDocumentTotals totals = OfferDocumentTotals::of(row.offer, 20);
        EXPECT_EQ(totals.quantity, row.quantity);
        EXPECT_EQ(totals.unitPrice, row.unit);
        EXPECT_EQ(totals.amount, row.amount);
        EXPECT_EQ(totals.operationalCost, row.operationalCost);
        EXPECT_EQ(totals.subtotal, row.subtotal);
        EXPECT_EQ(totals.vat, row.vat);
        EXPECT_EQ(totals.grandTotal, row.total);
    }
}

// The VAT label names the rate the offer's figures were made with, not today's when it changed.
TEST(OfferDocumentTotals, TheDocumentRateIsTheOneTheStoredFiguresImply)
{
    struct Row {
        double exclVat;
        double inclVat;
        double currentRate;
        double documentRate;
    };
    const Row rows[] = {
        {1000, 1200, 20, 20},
        {12345.68, 14814.82, 20, 20},
        // Priced at 18 %, printed after the firm moved to 20 %.
        {1000, 1180, 20, 18},
        {1000, 1200, 10, 20},
        // A cent's rounding is no other rate; nothing to divide by is none either.
        {0.03, 0.04, 20, 20},
        {0, 0, 20, 20},
    };
    for (const Row &row : rows) {
        const double rate = OfferDocumentTotals::documentVatRate(storedOffer(row.exclVat, row.inclVat, 1), row.currentRate);
        EXPECT_NEAR(rate, row.documentRate, 1e-9) << row.exclVat << " " << row.inclVat << " at " << row.currentRate;
    }
}

} // namespace
