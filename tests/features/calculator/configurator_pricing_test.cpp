#include "features/calculator/domain/configurator_pricing.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

// The worked tank: a bill of materials of 10,000 lira, margin 25 %, staff discount up to 20 %,
// VAT 20 %, lira display, euro at 50.
ConfiguratorPriceInputs workedTank()
{
    ConfiguratorPriceInputs in;
    in.bomCostTl = 10000;
    in.shippingCostTl = 1000;
    in.assemblyCostTl = 500;
    in.marginPercent = 25;
    in.maxDiscountPercent = 20;
    in.vatPercent = 20;
    in.displayCurrency = QStringLiteral("TL");
    in.usdRate = 46;
    in.eurRate = 50;
    return in;
}

TEST(ConfiguratorPricingTest, WorkedPriceChainAndStaffLimits)
{
    ConfiguratorPriceInputs in = workedTank();
    in.paymentTypeAdjustmentPercent = 5;
    in.discountPercent = 10;

    EXPECT_DOUBLE_EQ(ConfiguratorPricing::totalCostTl(in), 10000);
    // 10,000 x 1.25 = 12,500; x 1.05 = 13,125; less 10 % = 11,812.5.
    const double price = ConfiguratorPricing::finalPriceTl(in);
    EXPECT_DOUBLE_EQ(price, 11812.5);
    EXPECT_DOUBLE_EQ(*ConfiguratorPricing::displayPriceExclVat(price, in), 11812.5);
    EXPECT_DOUBLE_EQ(*ConfiguratorPricing::displayPriceInclVat(price, in), 14175);

    in.displayCurrency = QStringLiteral("EUR");
    EXPECT_DOUBLE_EQ(*ConfiguratorPricing::displayPriceExclVat(price, in), 236.25);
    EXPECT_DOUBLE_EQ(*ConfiguratorPricing::displayPriceInclVat(price, in), 283.5);
    // The display currency changes what is shown, never the lira figures.
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 11812.5);

    in.displayCurrency = QStringLiteral("TL");
    // Minimum: the larger of 13,125 x 0.8 x 1.2 = 12,600 and 10,000 x 1.2 = 12,000;
    // maximum discount: 13,125 x 1.2 - 12,600 = 3,150.
    const std::optional<StaffPriceLimits> limits = ConfiguratorPricing::staffLimits(in, false, false);
    ASSERT_TRUE(limits);
    EXPECT_DOUBLE_EQ(limits->minimumPrice, 12600);
    EXPECT_DOUBLE_EQ(limits->maximumDiscountAmount, 3150);

    EXPECT_TRUE(ConfiguratorPricing::isManualPriceValid(12600, false, limits));
    EXPECT_FALSE(ConfiguratorPricing::isManualPriceValid(12599.99, false, limits));
    EXPECT_TRUE(ConfiguratorPricing::isManualPriceValid(1, true, limits));
    EXPECT_FALSE(ConfiguratorPricing::isManualPriceValid(-1, true, limits));
    EXPECT_FALSE(ConfiguratorPricing::isManualPriceValid(std::nullopt, true, limits));
    EXPECT_TRUE(ConfiguratorPricing::isDiscountAmountValid(3150, false, limits));
    EXPECT_FALSE(ConfiguratorPricing::isDiscountAmountValid(3150.01, false, limits));
    EXPECT_TRUE(ConfiguratorPricing::isDiscountAmountValid(99999, true, limits));
    EXPECT_FALSE(ConfiguratorPricing::isDiscountAmountValid(-0.01, true, limits));
}

TEST(ConfiguratorPricingTest, FloorsApplyToStaffOnly)
{
    ConfiguratorPriceInputs in = workedTank();
    in.paymentTypeAdjustmentPercent = 5;
    in.discountPercent = 50;
    // 13,125 x 0.5 = 6,562.5 lies below the cost: staff get the cost, a manager the discount.
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 10000);
    in.isManager = true;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 6562.5);

    // A manual price of 6,000 with VAT is 5,000 without.
    in.discountPercent = 0;
    in.manualPriceInclVat = 6000;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 5000);
    // Staff floor: the larger of 13,125 x 0.8 = 10,500 and the cost.
    in.isManager = false;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 10500);
    // A manual price in dollars converts at the display rate.
    in.isManager = true;
    in.displayCurrency = QStringLiteral("USD");
    in.manualPriceInclVat = 300;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 300 * 46 / 1.2);
}

TEST(ConfiguratorPricingTest, AdditionsDiscountsAndExclusions)
{
    ConfiguratorPriceInputs in = workedTank();
    in.isManager = true;
    in.additionalMarginPercent = 10;
    in.additionalAmountInclVat = 1200;
    in.discountAmountInclVat = 600;
    // 12,500 x 1.1 - 500 + 1,000.
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 14250);

    // Excluded services leave at cost, after the margin was earned on the full cost.
    in = workedTank();
    in.isShippingExcluded = true;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::totalCostTl(in), 9000);
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 11500);
    in.isAssemblyExcluded = true;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::totalCostTl(in), 8500);
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 11000);
    // ... and from a manual price as well: 24,000 with VAT is 20,000, less both services.
    in.manualPriceInclVat = 24000;
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 18500);
    // The staff limits follow the screen's own choices, not the cells.
    const StaffPriceLimits limits = *ConfiguratorPricing::staffLimits(in, false, true);
    EXPECT_DOUBLE_EQ(limits.minimumPrice, std::max(11500 * 0.8 * 1.2, 9000 * 1.2));
}

TEST(ConfiguratorPricingTest, HeightAreaErrorPricesNothing)
{
    ConfiguratorPriceInputs in = workedTank();
    in.hasHeightAreaError = true;
    in.manualPriceInclVat = 50000;
    in.additionalAmountInclVat = 1000;
    EXPECT_EQ(ConfiguratorPricing::totalCostTl(in), 0);
    EXPECT_EQ(ConfiguratorPricing::finalPriceTl(in), 0);
    EXPECT_EQ(*ConfiguratorPricing::displayPriceInclVat(0, in), 0);
}

TEST(ConfiguratorPricingTest, UnusableRateLeavesDisplayAndLimitsUnavailable)
{
    for (const double rate : {0.0, -3.0}) {
        ConfiguratorPriceInputs in = workedTank();
        in.displayCurrency = QStringLiteral("USD");
        in.usdRate = rate;
        EXPECT_FALSE(ConfiguratorPricing::displayPriceExclVat(1000, in));
        EXPECT_FALSE(ConfiguratorPricing::displayPriceInclVat(1000, in));
        const std::optional<StaffPriceLimits> limits =
            ConfiguratorPricing::staffLimits(in, false, false);
        EXPECT_FALSE(limits);
        // Staff cannot have an amount accepted against limits that do not exist; managers can.
        EXPECT_FALSE(ConfiguratorPricing::isManualPriceValid(100000, false, limits));
        EXPECT_FALSE(ConfiguratorPricing::isDiscountAmountValid(0, false, limits));
        EXPECT_TRUE(ConfiguratorPricing::isManualPriceValid(100000, true, limits));
        // The lira figures do not depend on the display rate.
        EXPECT_DOUBLE_EQ(ConfiguratorPricing::finalPriceTl(in), 12500);
    }
}

TEST(ConfiguratorPricingTest, TransportAndAssemblyCosts)
{
    // 2 x 2 x 2 at the default prices: (2 x 8 + 4) x 300 + 500; 16 x 400 + 100.77696 + 16 x 100.
    const TankParametersModel cube{2, 2, 2, 0, 0, 0, false, true};
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::shippingCostTl(cube, 300, 500), 6500);
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::assemblyCostTl(16, 10.077696, 400, 100), 8100.77696);
    // 2.5 x 1.5 x 1.5: K = 2, perimeter 8 (exactly), floor 3.75.
    const TankParametersModel halves{2, 1, 1, 1, 1, 1, false, true};
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::shippingCostTl(halves, 300, 500), (2 * 8 + 3.75) * 300 + 500);
    // Half a module each way, one layer: perimeter 2, floor 0.25.
    const TankParametersModel narrow{0, 0, 1, 1, 1, 0, false, true};
    EXPECT_DOUBLE_EQ(ConfiguratorPricing::shippingCostTl(narrow, 300, 500), (1 * 2 + 0.25) * 300 + 500);
}

} // namespace
