/*
 * Checks the buttons, the count badge, the haptic throttles and the shake widget by driving them
 * and reading back their state. The click tests count calls of the press lambda, so a disabled
 * button is proved by the count staying put and not just by its flag. Haptics run against a fake
 * clock and a fake platform, which HapticsTest installs before a test and removes afterwards. The
 * waiting-text test changes the AppSettings singleton and puts English back for whatever runs next
 * in the process.
 */
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace common;

TEST(ButtonsTest, SecondaryStyleFollowsItsHeight)
{
    // Height alone picks the style: at 36 the button is compact and its radius drops from 14 to
    // 10, while the inset stays 16 for both rows.
    struct Row { qreal height; bool compact; qreal radius; };
    for (const Row &r : {Row{44, false, 14}, Row{36, true, 10}}) {
        AppSecondaryButton button([] {}, QStringLiteral("Templates"), std::nullopt, false, false,
                                  r.height);
        EXPECT_EQ(button.usesCompactStyle(), r.compact) << r.height;
        EXPECT_EQ(button.contentHeight(), r.height);
        EXPECT_EQ(button.horizontalInset(), 16);
        EXPECT_EQ(button.radius(), r.radius);
    }
}

TEST(ButtonsTest, LoadingAndMissingActionsDisable)
{
    int presses = 0;
    AppLoadingPrimaryButton button(true, [&] { ++presses; }, QStringLiteral("Save"),
                                   AppIconData::duziva(0xE5BB));
    button.resize(button.sizeHint());
    // A child's isVisible() is true only once its parent is shown, so the button must be shown
    // before the spinner is checked.
    button.show();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.leadingIcon().has_value());
    ASSERT_NE(button.spinner(), nullptr);
    EXPECT_TRUE(button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);

    button.setLoadingState(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(button.leadingIcon().has_value());
    EXPECT_FALSE(button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    // Not loading this time, so the missing action alone must disable the button.
    AppLoadingPrimaryButton withoutAction(false, nullptr, QStringLiteral("Save"));
    EXPECT_FALSE(withoutAction.isEnabled());
}

// A busy button with a waiting text keeps its press action for afterwards, shows the waiting
// text in the current language with the spinner before it, and returns to its own label.
TEST(ButtonsTest, BusyWithAWaitingTextReturnsToItsLabel)
{
    AppSettings &settings = AppSettings::instance();
    settings.setLocale(QStringLiteral("en"));
    int presses = 0;
    AppPrimaryButtonExpanded button([&] { ++presses; }, QString(), false);
    // The label is given as a key and not as text, so it can be looked up again after a language
    // change.
    button.setLabelKey(QStringLiteral("save"));
    button.resize(300, 44);
    button.show();
    // Translates when called, so the expected text follows the locale in force at that moment.
    const auto tr = [](const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); };
    EXPECT_EQ(button.text(), tr("save"));

    button.setBusy(true, QStringLiteral("please_wait"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.hasPressAction());
    EXPECT_EQ(button.text(), tr("please_wait"));
    ASSERT_NE(button.spinner(), nullptr);
    EXPECT_TRUE(button.spinner()->isVisible());
    // The button is 300 wide, so the spinner's right edge has to lie left of 150.
    EXPECT_LT(button.spinner()->geometry().right(), button.width() / 2);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);

    settings.setLocale(QStringLiteral("de"));
    EXPECT_EQ(button.text(), tr("please_wait"));
    // Guards the check above: if the German and English texts were equal, it would pass even with
    // a button that had kept the old language.
    ASSERT_NE(tr("please_wait"), LabelTranslation::translate(QStringLiteral("please_wait"), QStringLiteral("en")));

    button.setBusy(false);
    EXPECT_EQ(button.text(), tr("save"));
    EXPECT_FALSE(button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    settings.setLocale(QStringLiteral("en"));
}

TEST(ButtonsTest, CountBadgeWritesCountsInFull)
{
    // No grouping and no shortening: 1234567 must read as those seven digits.
    for (qint64 n : {0, 7, 1234, 1234567})
        EXPECT_EQ(AppVyrelCountBadge(n).text(), QString::number(n));
}

// Gives AppHaptics, whose state is static, a clock and a platform that capture this fixture. Time
// moves only when nowMicros is set, and a pulse that gets past the throttles lands in played.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppHaptics::reset();
        AppHaptics::setClock([this] { return nowMicros; });
        AppHaptics::setPlatform([this](AppHaptics::Kind kind) -> QCoro::Task<> {
            played.push_back(kind);
            co_return;
        });
    }
    void TearDown() override
    {
        // The hooks capture this, so they must go before the fixture is destroyed; a later haptic
        // call would otherwise reach a dead object.
        AppHaptics::setClock(nullptr);
        AppHaptics::setPlatform(nullptr);
        AppHaptics::reset();
    }
    // Sets the fake time first, then runs one operation to its end, so its pulse is already in
    // played on return.
    void at(qint64 micros, QCoro::Task<> (*op)())
    {
        nowMicros = micros;
        QCoro::waitFor(op());
    }

    qint64 nowMicros = 0;
    std::vector<AppHaptics::Kind> played;
};

TEST_F(HapticsTest, ThrottlesKeepSeparateClocks)
{
    at(1'000'000, AppHaptics::selectionDebounced);
    at(1'030'000, AppHaptics::selectionDebounced); // 30 ms later: swallowed
    at(1'090'000, AppHaptics::selectionDebounced); // 60 ms after the last click: plays
    at(1'100'000, AppHaptics::counterTap);         // its own clock: plays
    at(1'170'000, AppHaptics::counterTap);         // exactly 70 ms: plays
    at(1'200'000, AppHaptics::counterTap);         // 30 ms: swallowed
    // The four plays are at 1'000'000, 1'090'000, 1'100'000 and 1'170'000 microseconds.
    EXPECT_EQ(played.size(), 4u);
}

TEST_F(HapticsTest, OverlappingBurstsPlayOnce)
{
    // A QCoro task starts running when it is called, so b and c begin before anything waits for a.
    // The three together must give the 4 pulses of one burst.
    auto a = AppHaptics::errorBurst();
    auto b = AppHaptics::errorBurst();
    auto c = AppHaptics::errorBurst();
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCoro::waitFor(c);
    EXPECT_EQ(played.size(), 4u);
    // Started after the others have ended, so it plays in full: 4 + 4 = 8.
    QCoro::waitFor(AppHaptics::errorBurst());
    EXPECT_EQ(played.size(), 8u);
}

TEST(ShakeTest, MovesRightLeftAndReturnsToItsPlace)
{
    EXPECT_DOUBLE_EQ(AppShake::offsetAt(0), 0);
    // Two full swings of 6 to either side, with the peaks at the odd eighths of the run.
    EXPECT_NEAR(AppShake::offsetAt(1.0 / 8), 6, 1e-9);
    EXPECT_NEAR(AppShake::offsetAt(3.0 / 8), -6, 1e-9);
    EXPECT_NEAR(AppShake::offsetAt(5.0 / 8), 6, 1e-9);
    EXPECT_NEAR(AppShake::offsetAt(7.0 / 8), -6, 1e-9);
    EXPECT_NEAR(AppShake::offsetAt(1), 0, 1e-9);

    AppShake shake(new QWidget);
    shake.show();
    QCoro::waitFor(shake.shake());
    // At rest the offset must be exactly 0, without the tolerance granted to offsetAt(1).
    EXPECT_EQ(shake.currentOffset(), 0);
    EXPECT_FALSE(shake.isShaking());
}
