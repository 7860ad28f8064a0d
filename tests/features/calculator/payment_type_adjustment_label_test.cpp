/*
 * Checks that a payment type's adjustment is written with its sign in the notation of the given
 * language. Turkish puts the percent sign between the sign and the digits and uses a decimal
 * comma, so -5.5 reads -%5,5; English and German put it last. Zero gets no sign.
 */
#include "features/calculator/utils/payment_type_adjustment_label.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

TEST(PaymentTypeAdjustmentLabelTest, SignedPercentInEachNotation)
{
    struct Case {
        double adjustment;
        const char *language;
        QString expected;
    };
    const QList<Case> cases = {
        {5, "tr", QStringLiteral("+%5")},
        {5, "en", QStringLiteral("+5%")},
        {5, "de", QStringLiteral("+5 %")},
        {-3, "en", QStringLiteral("-3%")},
        {-5.5, "tr", QStringLiteral("-%5,5")},
        {0, "en", QStringLiteral("0%")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(PaymentTypeAdjustmentLabel::format(PaymentTypeConfig(QStringLiteral("x"), c.adjustment),
                                                     QString::fromLatin1(c.language)),
                  c.expected);
    }
}

} // namespace
