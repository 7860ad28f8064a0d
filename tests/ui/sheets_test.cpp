#include "common/widgets/app_primary_button.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "common/widgets/sheets/app_adaptive_sheet_route.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/sheets/app_popup_aware_sheet.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

#include <QAnimationDriver>
#include <QBackingStore>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace common;

TEST(SheetGeometryTest, SideSheetWidthIsClamped)
{
    struct Row { qreal window; qreal width; };
    for (const Row &r : {Row{1280, 420}, Row{600, 320}, Row{800, 368}})
        EXPECT_DOUBLE_EQ(AppAdaptiveVyrelSheet::resolveSideSheetWidth(r.window), r.width) << r.window;
}

TEST(SheetGeometryTest, OrientationAndBottomSheetHeight)
{
    EXPECT_TRUE(AppAdaptiveVyrelSheet::isSideSheetFor({801, 800}));
    EXPECT_FALSE(AppAdaptiveVyrelSheet::isSideSheetFor({500, 500})); // square is portrait
    struct Row { QSizeF window; qreal keyboard; qreal ratio; qreal max; };
    const Row rows[] = {
        {{500, 500}, 0, 0.9, 450},
        {{400, 800}, 300, 0.9, 450},
        {{400, 800}, 0, 0.75, 600},
        {{400, 800}, 1200, 0.9, 0}, // a keyboard taller than the window: 0, never negative
    };
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(AppAdaptiveVyrelSheet::bottomSheetMaxHeight(r.window, r.keyboard, r.ratio),
                         r.max);
    // Fully open, a bottom sheet sits on the window's bottom edge.
    const QRectF open = AppAdaptiveSheetRoute::sheetRect({500, 800}, 300, 0.9, 1, false);
    EXPECT_DOUBLE_EQ(open.bottom(), 800);
    EXPECT_DOUBLE_EQ(open.height(), 300);
}

TEST(SheetShrinkWrapTest, GrowsWithContentUnlessCapped)
{
    auto *content = new QLabel(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    AppSheetShrinkWrapScroll unbounded(content, std::numeric_limits<qreal>::infinity());
    EXPECT_FALSE(unbounded.effectiveMaxHeight().has_value());
    EXPECT_EQ(unbounded.heightForWidth(300), content->sizeHint().height());
    AppSheetShrinkWrapScroll capped(new QLabel(QStringLiteral("a\nb\nc\nd\ne\nf")), 20.0);
    EXPECT_EQ(capped.heightForWidth(300), 20);
}

namespace {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Animation time that moves only when the test steps it, so a motion's frames can be inspected
// one by one whatever the machine's load.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return now_; }
    void step(qint64 ms)
    {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};

} // namespace

// The title's remembered height follows its text and its font.
TEST(SheetTitleTest, WrappedHeightFollowsTextAndFont)
{
    AppFormSheetFrame frame(QStringLiteral("Edit"), new QLabel(QStringLiteral("fields")), {});
    auto *title = frame.findChild<QLabel *>(QStringLiteral("appFormSheetTitle"));
    ASSERT_NE(title, nullptr);
    const int oneLine = title->heightForWidth(200);
    EXPECT_EQ(title->heightForWidth(200), oneLine);
    title->setText(QStringLiteral("Edit the volume thresholds of the stainless sheet thickness rule"));
    const int wrapped = title->heightForWidth(200);
    EXPECT_GT(wrapped, oneLine);
    QFont bigger = title->font();
    bigger.setPixelSize(bigger.pixelSize() > 0 ? bigger.pixelSize() * 2 : 28);
    title->setFont(bigger);
    EXPECT_GT(title->heightForWidth(200), wrapped);
    title->setText(QStringLiteral("Edit"));
    title->setFont(QFont());
    EXPECT_LT(title->heightForWidth(200), wrapped);
}

// The title's sizes are remembered across sheets; every answer, at every width, is the one a
// plain wrapped label with the same text and font gives, also after the text or font changed.
TEST(SheetTitleTest, RememberedSizesMatchAPlainLabel)
{
    const QString longTitle = QStringLiteral("Edit the volume thresholds of the stainless sheet thickness rule");
    QFont bigger;
    bigger.setPixelSize(26);
    for (int round = 0; round < 2; ++round) {
        AppFormSheetFrame frame(QStringLiteral("Edit"), nullptr, {});
        auto *title = frame.findChild<QLabel *>(QStringLiteral("appFormSheetTitle"));
        ASSERT_NE(title, nullptr);
        QLabel plain;
        plain.setWordWrap(true);
        for (const auto &[text, font] : {std::pair{QStringLiteral("Edit"), title->font()},
                                         std::pair{longTitle, title->font()}, std::pair{longTitle, bigger},
                                         std::pair{QStringLiteral("Edit"), bigger}}) {
            title->setText(text);
            title->setFont(font);
            plain.setText(text);
            plain.setFont(font);
            EXPECT_EQ(title->sizeHint(), plain.sizeHint()) << text.toStdString() << round;
            EXPECT_EQ(title->minimumSizeHint(), plain.minimumSizeHint()) << text.toStdString() << round;
            for (const int width : {120, 200, 388, 600})
                EXPECT_EQ(title->heightForWidth(width), plain.heightForWidth(width))
                    << text.toStdString() << width << round;
        }
    }
}

class SheetsTest : public ::testing::Test {
protected:
    void open(QSize window)
    {
        navigator.resize(window);
        navigator.push(new AppPageRoute([this] {
                           page = new QLabel(QStringLiteral("page"));
                           return page;
                       }),
                       false);
        navigator.show();
    }
    QWidget *sheetBody()
    {
        auto *route = qobject_cast<AppAdaptiveSheetRoute *>(navigator.topRoute());
        return route ? route->content() : nullptr;
    }
    static QWidget *form(QWidget *)
    {
        return new AppFormSheetFrame(QStringLiteral("Edit"), new QLabel(QStringLiteral("fields")),
                                     {new AppPrimaryButton([] {}, QStringLiteral("Save"))});
    }

    AppNavigator navigator;
    QLabel *page = nullptr;
};

TEST_F(SheetsTest, LandscapeOpensOnTheRightPortraitAtTheBottom)
{
    open({1280, 800});
    AppAdaptiveVyrelSheet::show(page, &SheetsTest::form);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return sheetBody() && sheetBody()->geometry().right() == 1279;
    }));
    EXPECT_EQ(sheetBody()->width(), 420);
    EXPECT_EQ(sheetBody()->height(), 800);

    // Turning the window portrait moves the same content to the bottom.
    QWidget *content = qobject_cast<AppAdaptiveSheetRoute *>(navigator.topRoute())->sheetContent();
    navigator.resize(500, 800);
    EXPECT_EQ(qobject_cast<AppAdaptiveSheetRoute *>(navigator.topRoute())->sheetContent(), content);
    EXPECT_EQ(sheetBody()->geometry().bottom(), 799);
    EXPECT_EQ(sheetBody()->width(), 500);
    EXPECT_LT(sheetBody()->height(), 800 * 0.9 + 1);
}

// An opening sheet paints its first frame in the turn of the event loop that opened it, already
// moving, without waiting for the animation clock; without motion it is painted fully open.
TEST_F(SheetsTest, AnOpeningSheetPaintsItsFirstFrameAtOnce)
{
    open({1280, 800});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    SteppedAnimationClock clock; // never stepped: the animation clock stands still
    for (const bool animated : {true, false}) {
        PaintCount count;
        navigator.push(new AppAdaptiveSheetRoute(&SheetsTest::form, true, 0.9), animated);
        auto *route = qobject_cast<AppAdaptiveSheetRoute *>(navigator.topRoute());
        route->widget()->installEventFilter(&count);
        EXPECT_TRUE(route->widget()->updatesEnabled()) << animated;
        QCoreApplication::processEvents();
        EXPECT_GT(count.paints, 0) << animated;
        EXPECT_GT(route->animationValue(), 0) << animated;
        EXPECT_LE(route->animationValue(), animated ? 0.2 : 1.0) << animated;
        // The sheet has entered the window: its left edge lies inside it.
        EXPECT_LT(route->content()->geometry().left(), 1280) << animated;
        // The motion runs on from that frame with the clock (which joins on the event loop).
        const qreal first = route->animationValue();
        for (int frame = 0; frame < 3; ++frame) {
            QCoreApplication::processEvents();
            clock.step(16);
        }
        EXPECT_GE(route->animationValue(), first) << animated;
        if (animated) {
            EXPECT_GT(route->animationValue(), first);
        }
        QPointer<AppAdaptiveSheetRoute> closing(route);
        navigator.removeRoute(route, QVariant());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            clock.step(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return closing.isNull();
        }));
    }
}

// The frames of the opening motion paint the barrier over the window as last shown instead of
// painting the page again; the page is painted live again once the motion ends or the window is
// resized, so a change under the sheet shows then.
TEST_F(SheetsTest, TheOpeningMotionPaintsOverTheWindowAsLastShown)
{
    for (const bool resize : {false, true}) {
        PaintCount pagePaints;
        AppNavigator window;
        window.resize(1280, 800);
        QLabel *under = nullptr;
        // A different page each round: the second round's picture reuses the first one's pixels.
        const QString pageText = resize ? QStringLiteral("second page") : QStringLiteral("page");
        window.push(new AppPageRoute([&under, pageText] {
                        under = new QLabel(pageText);
                        return under;
                    }),
                    false);
        under->installEventFilter(&pagePaints);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(testsupport::waitUntil([&] { return pagePaints.paints > 0; }));

        QCoreApplication::processEvents();
        const QImage shown = static_cast<QImage *>(window.backingStore()->paintDevice())->copy();
        SteppedAnimationClock clock;
        window.push(new AppAdaptiveSheetRoute(&SheetsTest::form, true, 0.9), true);
        auto *route = qobject_cast<AppAdaptiveSheetRoute *>(window.topRoute());
        // The picture is taken as the sheet is called, its first frame painted in this turn.
        ASSERT_TRUE(route->holdsBeneath());
        // Away from the sheet a frame is the window as it was, under the barrier's current tint.
        const QRect awayFromSheet(0, 0, 700, 800);
        auto expectTintedOverShown = [&] {
            QImage expected = shown.copy();
            QColor tint = route->barrierColor();
            tint.setAlphaF(tint.alphaF() * route->animationValue());
            QPainter(&expected).fillRect(expected.rect(), tint);
            const QImage frame = static_cast<QImage *>(window.backingStore()->paintDevice())->copy();
            EXPECT_EQ(frame.copy(awayFromSheet), expected.copy(awayFromSheet)) << resize;
        };
        // The first frame blends over the window still in the store, the later ones over the copy.
        QCoreApplication::processEvents();
        expectTintedOverShown();
        // The sheet's own widgets are painted; the page under the barrier is not, even when it
        // changes.
        PaintCount fieldsPaints;
        QLabel *fields = nullptr;
        for (QLabel *label : route->content()->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("fields"))
                fields = label;
        ASSERT_NE(fields, nullptr);
        fields->installEventFilter(&fieldsPaints);
        const int before = pagePaints.paints;
        under->setText(QStringLiteral("changed under the sheet"));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            clock.step(16);
            return fieldsPaints.paints > 0;
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(pagePaints.paints, before);
        expectTintedOverShown();

        if (resize)
            window.resize(1200, 800);
        else
            clock.step(2000);
        EXPECT_FALSE(route->holdsBeneath()) << resize;
        EXPECT_TRUE(testsupport::waitUntil([&] { return pagePaints.paints > before; })) << resize;
    }
}

TEST_F(SheetsTest, AnOpenBottomSheetFollowsItsContentWhenItGrows)
{
    open({500, 800});
    QLabel *more = nullptr;
    AppAdaptiveVyrelSheet::show(page, [&more](QWidget *) -> QWidget * {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addWidget(new QLabel(QStringLiteral("title")));
        more = new QLabel(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
        more->hide();
        column->addWidget(more);
        return new AppSheetShrinkWrapScroll(body, 600.0);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheetBody() && sheetBody()->geometry().bottom() == 799; }));
    const int before = sheetBody()->height();
    // Shown after the sheet has opened (a list that loaded): the sheet takes the new height.
    more->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheetBody()->height() > before; }));
    EXPECT_GE(sheetBody()->height(), before + more->sizeHint().height());
    EXPECT_EQ(sheetBody()->geometry().bottom(), 799);
}

TEST_F(SheetsTest, TappingOutsideDismissesWithoutAValue)
{
    open({1280, 800});
    QFuture<QVariant> result = AppAdaptiveVyrelSheet::show(page, &SheetsTest::form);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheetBody() && sheetBody()->x() < 1280 - 400; }));
    QTest::mouseClick(navigator.topRoute()->widget(), Qt::LeftButton, {}, QPoint(100, 400));
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.isFinished(); }));
    EXPECT_FALSE(result.result().isValid());
}

// A sheet whose content is storing something holds back navigation; tapping outside and Escape
// leave it open until the work is over.
TEST_F(SheetsTest, ASheetHoldingBackNavigationStaysOpenUntilItLetsGo)
{
    open({1280, 800});
    QWidget *busy = nullptr;
    QFuture<QVariant> result = AppAdaptiveVyrelSheet::show(page, [&busy](QWidget *w) {
        QWidget *sheet = SheetsTest::form(w);
        busy = sheet->findChild<QLabel *>();
        busy->setProperty(AppPageRoute::kHoldsBackNavigationProperty, true);
        return sheet;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheetBody() && sheetBody()->x() < 1280 - 400; }));
    QTest::mouseClick(navigator.topRoute()->widget(), Qt::LeftButton, {}, QPoint(100, 400));
    QTest::keyClick(navigator.topRoute()->widget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.isFinished());
    busy->setProperty(AppPageRoute::kHoldsBackNavigationProperty, false);
    QTest::mouseClick(navigator.topRoute()->widget(), Qt::LeftButton, {}, QPoint(100, 400));
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.isFinished(); }));
}

TEST_F(SheetsTest, InsideAPopupTheSheetBecomesADialog)
{
    open({1280, 800});
    EXPECT_FALSE(isAppPopupRoute(page));
    AppAdaptiveVyrelSheet::show(page, &SheetsTest::form);
    QWidget *inside = qobject_cast<AppAdaptiveSheetRoute *>(navigator.topRoute())->sheetContent();
    EXPECT_TRUE(isAppPopupRoute(inside));
    showAppPopupAwareSheet(inside, [](QWidget *) { return new QLabel(QStringLiteral("reason")); });
    EXPECT_NE(qobject_cast<VyrelDialogRoute *>(navigator.topRoute()), nullptr);
}

TEST_F(SheetsTest, ConfirmationIsTrueOnlyForTheConfirmButton)
{
    open({1280, 800});
    QFuture<bool> dismissed = showAppActionConfirmSheet(page, AppIconData::duziva(0xE5A4),
                                                        QStringLiteral("confirm"),
                                                        QStringLiteral("cancel"),
                                                        QStringLiteral("cancel"),
                                                        QStringLiteral("Delete this order?"));
    auto *message = navigator.findChild<QLabel *>(QStringLiteral("confirmMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Delete this order?"); // the ready text wins over the key
    navigator.handleBackRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed.isFinished(); }));
    EXPECT_FALSE(dismissed.result());

    QFuture<bool> confirmed = showAppActionConfirmSheet(page, AppIconData::duziva(0xE5A4),
                                                        QStringLiteral("confirm"),
                                                        QStringLiteral("cancel"),
                                                        QStringLiteral("cancel"), std::nullopt,
                                                        false);
    QWidget *top = navigator.topRoute()->widget();
    auto *button = top->findChild<QAbstractButton *>(QStringLiteral("confirmButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(qobject_cast<AppPrimaryButton *>(button), nullptr); // not destructive
    button->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return confirmed.isFinished(); }));
    EXPECT_TRUE(confirmed.result());
}
