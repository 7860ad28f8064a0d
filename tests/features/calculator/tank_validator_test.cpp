/*
 * Checks which rule messages a tank size raises, in which order and language, and when a size
 * needs a climbing ladder. The validator tests build a tank in modules, run the validator and
 * compare its messages with texts taken from the translations. The current language is shared
 * state that those texts depend on, so the fixture sets it before a test and puts it back
 * afterwards.
 */
#include "features/calculator/domain/tank_calculator.h"
#include "features/calculator/domain/tank_validator.h"

#include "core/localization/label_translation.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

// Takes the counts axis by axis, while the model wants the three full counts first and then the
// three halves. tank(2, 0, 2, 0, 3, 1) is 2 x 2 x 3.5 modules.
TankParametersModel tank(int aFull, int aHalf, int bFull, int bHalf, int hFull, int hHalf)
{
    return TankParametersModel{aFull, bFull, hFull, aHalf, bHalf, hHalf, false, true};
}

QString text(const char *key, const QString &limit = {})
{
    QString t = LabelTranslation::translate(QString::fromLatin1(key));
    // Without a limit the translated text is returned as it stands, for messages that carry no
    // number.
    if (!limit.isEmpty())
        t.replace(QStringLiteral("{limit}"), limit);
    return t;
}

class TankValidatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = LabelTranslation::currentLanguage();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }
    void TearDown() override { LabelTranslation::setCurrentLanguage(previous_); }

    QString previous_;
};

TEST_F(TankValidatorTest, RulesApplyInOrderWithTheirLimits)
{
    struct Case {
        TankParametersModel tank;
        QStringList expected;
        bool heightAreaError;
    };
    // A limit itself still passes: length 30 is accepted and 30.5 is refused. The last row has A
    // 0.5, B 40 and H 5, so it breaks four rules together.
    const QList<Case> cases = {
        // Smallest footprint: half a module each way, one layer.
        {tank(0, 1, 0, 1, 1, 0), {}, false},
        {tank(0, 0, 2, 0, 1, 0), {text("err_min_footprint")}, false},
        {tank(2, 0, 2, 0, 4, 0), {}, false},
        {tank(2, 0, 2, 0, 3, 1), {}, false},
        {tank(2, 0, 2, 0, 4, 1), {text("err_height_limit_half", "3.5")}, false},
        {tank(2, 0, 2, 0, 5, 0), {text("err_height_limit", "4")}, false},
        // H = 1.5 on half a module: the raised-footprint rule.
        {tank(0, 1, 2, 0, 1, 1), {text("err_height_1_footprint")}, true},
        // H = 3.5 on 1.5 x 4: only the tall-footprint rule (no side under 1).
        {tank(1, 1, 4, 0, 3, 1), {text("err_height_3_footprint")}, true},
        {tank(30, 0, 2, 0, 2, 0), {}, false},
        {tank(30, 1, 2, 0, 2, 0), {text("err_length_limit", "30")}, false},
        {tank(2, 0, 31, 0, 2, 0), {text("err_width_limit", "30")}, false},
        // Several rules at once, in rule order.
        {tank(0, 0, 0, 0, 0, 0), {text("err_min_footprint"), text("err_min_height")}, false},
        {tank(0, 1, 40, 0, 5, 0),
         {text("err_height_limit", "4"), text("err_width_limit", "30"),
          text("err_height_3_footprint"), text("err_height_1_footprint")},
         true},
    };
    const TankValidator validator;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "A " << c.tank.a() << " B " << c.tank.b() << " H "
                                          << c.tank.h());
        // Comparing whole lists also catches an extra message or one in the wrong place.
        EXPECT_EQ(validator.validate(c.tank), c.expected);
        EXPECT_EQ(validator.hasHeightAreaError(c.tank), c.heightAreaError);
    }
    // Shows that the number really reaches the text; the table might not notice a translation
    // without the placeholder.
    EXPECT_TRUE(text("err_height_limit_half", "3.5").contains(QStringLiteral("3.5")));
}

TEST_F(TankValidatorTest, MessagesFollowTheCurrentLanguage)
{
    const TankParametersModel tooLow = tank(2, 0, 2, 0, 0, 0);
    const TankValidator validator;
    const QStringList english = validator.validate(tooLow);
    LabelTranslation::setCurrentLanguage(QStringLiteral("de"));
    const QStringList german = validator.validate(tooLow);
    // Stops on an empty list, because first() needs an element.
    ASSERT_EQ(german.size(), 1);
    EXPECT_EQ(german.first(), LabelTranslation::translate(QStringLiteral("err_min_height"), "de"));
    EXPECT_NE(german, english);
}

TEST(TankCalculatorTest, ClimbingLadderFromMoreThanOneLayer)
{
    EXPECT_FALSE(TankCalculator::requiresClimbingLadder(tank(2, 0, 2, 0, 1, 0)));
    // One full layer plus a half layer already counts as more than one.
    EXPECT_TRUE(TankCalculator::requiresClimbingLadder(tank(2, 0, 2, 0, 1, 1)));
}

} // namespace
