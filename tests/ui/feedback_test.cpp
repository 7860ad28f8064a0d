/*
 * Checks the toast's geometry and colours as plain functions, then toasts and a dialog inside a
 * live navigator. FeedbackTest supplies a 1024 by 768 navigator with one page, which toasts and
 * dialogs are opened on. Lifetimes are watched through QPointer, which turns null when the host is
 * destroyed, and whatever depends on animations or timers is awaited with waitUntil.
 */
#include "common/widgets/app_dialog.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_constants.h"
#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace common;

TEST(SnackBarGeometryTest, WidthAndMarginsFollowTheWindow)
{
    // Expected boxes: 1024 wide gives the full 420, centred at left 302; 500 wide leaves 8 on both
    // sides, 500 - 16 = 484; 600 wide leaves 16, 600 - 32 = 568.
    struct Row { QSizeF window; qreal left; qreal width; qreal bottomGap; };
    const Row rows[] = {
        {{1024, 768}, (1024 - 420) / 2.0, 420, 16},
        {{500, 800}, 8, 484, 16},
        {{600, 400}, 16, 568, 16},
    };
    for (const Row &r : rows) {
        // The callback stands in for measuring the message and reports a fixed height of 40, so
        // the rows test placement without any text layout.
        const QRectF box = AppSnackBarConstants::toastRect(r.window, [](qreal) { return 40; });
        EXPECT_DOUBLE_EQ(box.left(), r.left) << r.window.width();
        EXPECT_DOUBLE_EQ(box.width(), r.width) << r.window.width();
        EXPECT_DOUBLE_EQ(r.window.height() - box.bottom(), r.bottomGap);
    }
    // A long message never makes the toast higher than 250.
    EXPECT_EQ(AppSnackBarConstants::toastRect({1024, 768}, [](qreal) { return 900; }).height(), 250);
    // The toast is the opposite of the page.
    EXPECT_EQ(AppUiColorConstants::snackBarBackground(true).rgba(), 0xFFFFFFFFu);
    // rgba() packs the colour as alpha, red, green, blue, so the leading FF also requires full
    // opacity.
    EXPECT_EQ(AppUiColorConstants::snackBarText(true).rgba(), 0xFF1A2744u);
    EXPECT_EQ(AppUiColorConstants::snackBarBackground(false).rgba(), 0xFF1E1E28u);
}

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.resize(1024, 768);
        // Pushed without animation, so the page is in place before a test starts.
        navigator.push(new AppPageRoute([] { return new QLabel(QStringLiteral("page")); }), false);
        navigator.show();
    }
    AppNavigator navigator;
};

TEST_F(FeedbackTest, ASecondToastReplacesTheFirstAtOnce)
{
    AppSnackBar::show(&navigator, QStringLiteral("Saved"), AppSnackBarType::info);
    // A QPointer and not a raw pointer: it can still be tested after the host has been deleted.
    QPointer<AppSnackBarHost> first = AppSnackBar::current();
    ASSERT_TRUE(first);
    AppSnackBar::show(&navigator, QStringLiteral("Could not delete"), AppSnackBarType::alert);
    QPointer<AppSnackBarHost> second = AppSnackBar::current();
    EXPECT_TRUE(first.isNull()); // gone at once, without its exit
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message(), "Could not delete");
    // The replaced toast must take its overlay entry with it, or two would be left here.
    EXPECT_EQ(navigator.overlayEntries().size(), 1);
    // Placed bottom centre, at most 420 wide, once it has slid in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return second->slideValue() >= 1; }));
    const QRectF box = second->toastRectIn(QSizeF(navigator.size()));
    EXPECT_DOUBLE_EQ(box.width(), 420);
    // The second toast closes itself; the first one's timer never touched it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isNull(); }));
    // The end of the toast also clears current(), so no caller is left with a dangling host.
    EXPECT_EQ(AppSnackBar::current(), nullptr);
}

TEST_F(FeedbackTest, TappingTwiceDismissesOnce)
{
    AppSnackBar::show(&navigator, QStringLiteral("Copied"), AppSnackBarType::info);
    QPointer<AppSnackBarHost> toast = AppSnackBar::current();
    toast->dismiss();
    // The first call only starts the exit, so the host still exists here and has to accept a
    // second call.
    toast->dismiss();
    EXPECT_TRUE(toast->isDismissing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast.isNull(); }));
}

TEST_F(FeedbackTest, DialogTitleIsUpperCasedInTurkish)
{
    // The settings store pushes its own language when it is first created; let that happen first.
    AppSettings::instance();
    // The language is global state, so it is kept here and put back at the end of the test.
    const QString previous = LabelTranslation::currentLanguage();
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    QFuture<QVariant> result = AppDialog::show(navigator.topRoute()->widget(), QStringLiteral("şablon için"),
                                               QStringLiteral("message"));
    auto *title = navigator.findChild<QLabel *>(QStringLiteral("appDialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("ŞABLON İÇİN"));
    navigator.handleBackRequest();
    // QFuture::result() blocks until there is a result, so the dialog must be known to be finished
    // before it is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.isFinished(); }));
    // Leaving with back is no answer, which shows as an invalid QVariant.
    EXPECT_FALSE(result.result().isValid());
    LabelTranslation::setCurrentLanguage(previous);
}
