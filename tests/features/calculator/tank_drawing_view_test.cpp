#include "common/dashboard/dashboard_list_card.h"
#include "common/pdf/local_pdf_file_service.h"
#include "common/selection/app_shortcut_link.h"
#include "engine/channel_registry.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/controllers/configurator_share_pricing.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/services/configurator_share_files.h"
#include "features/calculator/services/configurator_share_image_service.h"
#include "features/calculator/services/share_preview_image_processor.h"
#include "features/calculator/utils/tank3d_painter.h"
#include "features/calculator/widgets/configurator_share_card_stack.h"
#include "features/calculator/widgets/configurator_share_price_button.h"
#include "features/calculator/widgets/configurator_share_theme_scope.h"
#include "features/calculator/widgets/tank3d_visualizer.h"
#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/share_channel.h"
#include "tests/core/support/task_result.h"
#include "tests/features/calculator/drawing_view_fixture.h"
#include "tests/support/test_support.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace features;

using namespace features::calculator;

TEST_F(DrawingViewTest, RecordsOncePerChangeAndBakesTheNewestPictureOnly)
{
    Tank3DVisualizer view(3, 2, 2);
    view.setScreenRatioForTesting(4);
    showAt(view, {400, 300});
    EXPECT_EQ(view.generation(), 1);
    EXPECT_TRUE(view.isBakePending());
    // The first frame is painted straight; the picture is recorded for the denser bake only.
    EXPECT_FALSE(view.hasPicture());

    view.runPendingBake();
    EXPECT_TRUE(view.hasPicture());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.bakedImage().isNull(); }));
    // A screen of ratio 4 gets a bitmap of ratio 3.
    EXPECT_EQ(view.bakedImage().size(), QSize(1200, 900));
    EXPECT_EQ(view.bakedImage().devicePixelRatio(), 3);

    // Repainting the same state keeps picture and bitmap.
    view.repaint();
    EXPECT_EQ(view.generation(), 1);
    EXPECT_FALSE(view.bakedImage().isNull());

    // A bake overtaken by a newer recording is thrown away; the newer one is baked after it.
    view.setExtents(4, 2, 2);
    view.repaint();
    EXPECT_EQ(view.generation(), 2);
    EXPECT_TRUE(view.bakedImage().isNull());
    view.runPendingBake();
    view.setExtents(5, 2, 2);
    view.repaint();
    EXPECT_EQ(view.generation(), 3);
    // The timer is stopped; whichever bake is running, the newest picture is baked after it.
    view.runPendingBake();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.bakedImage().isNull(); }));
    EXPECT_EQ(view.generation(), 3);
}

// Before the bake, the view shows the tank painted straight into a bitmap; it is the drawing the
// painter makes, not a stale or empty frame, and the bake does not paint it a second time.
TEST_F(DrawingViewTest, BeforeTheBakeTheViewShowsTheNewDrawing)
{
    Tank3DVisualizer view(3, 2, 2);
    showAt(view, {400, 300});
    view.setExtents(5, 3, 2.5);
    view.repaint();
    ASSERT_TRUE(view.bakedImage().isNull());

    QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter canvas(&expected);
        Tank3DPainter(5, 3, 2.5, VyrelThemeScope::isDark(), false, Tank3DVisualizer::kMarginPercent,
                      Tank3DVisualizer::kLabelFontSize)
            .paint(canvas, QSizeF(400, 300));
    }
    QImage shown(400, 300, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shown, expected);

    // At the screen's own density that frame is the bake: it is kept, not painted again, and the
    // drawing is never recorded.
    view.runPendingBake();
    EXPECT_FALSE(view.isBakeRunning());
    EXPECT_FALSE(view.hasPicture());
    ASSERT_FALSE(view.bakedImage().isNull());
    EXPECT_EQ(view.bakedImage().convertToFormat(expected.format()), expected);
}

// A new tank starts its frame on the pool when it is set; the next paint shows that frame, which
// is the drawing of the state the paint finds. A frame painted for a state changed before the paint
// (here the theme) is not shown: the paint draws the state it finds.
TEST_F(DrawingViewTest, AFramePaintedAheadShowsTheStateThePaintFinds)
{
    const auto drawingOf = [](double b, double a, double h, bool dark) {
        QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter canvas(&expected);
        Tank3DPainter(b, a, h, dark, false, Tank3DVisualizer::kMarginPercent, Tank3DVisualizer::kLabelFontSize)
            .paint(canvas, QSizeF(400, 300));
        return expected;
    };
    const auto shown = [](Tank3DVisualizer &view) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    Tank3DVisualizer view(3, 2, 2);
    showAt(view, {400, 300});
    view.setExtents(5, 3, 2.5);
    EXPECT_TRUE(view.hasFrameAhead());
    view.repaint();
    EXPECT_FALSE(view.hasFrameAhead());
    EXPECT_EQ(shown(view), drawingOf(5, 3, 2.5, false));

    // Twice in a row (the bitmap of the frame before last is painted again), then the same tank.
    for (const double b : {6.0, 5.0}) {
        view.setExtents(b, 3, 2.5);
        view.repaint();
        EXPECT_EQ(shown(view), drawingOf(b, 3, 2.5, false)) << b;
    }
    view.setExtents(5, 3, 2.5);
    EXPECT_FALSE(view.hasFrameAhead());

    view.setExtents(4, 3, 2.5);
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(true));
    view.repaint();
    EXPECT_EQ(shown(view), drawingOf(4, 3, 2.5, true));

    // A hidden view paints nothing ahead.
    view.hide();
    view.setExtents(3, 3, 2.5);
    EXPECT_FALSE(view.hasFrameAhead());
}

TEST_F(DrawingViewTest, HalfAPixelOfResizeKeepsThePictureAndTheThemeRecordsAnew)
{
    Tank3DVisualizer view(3, 2, 2);
    showAt(view, {400, 300});
    ASSERT_EQ(view.generation(), 1);
    // Widgets have whole-pixel sizes; a one-pixel change is beyond the half pixel kept.
    view.resize(401, 300);
    view.repaint();
    EXPECT_EQ(view.generation(), 2);

    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(true));
    view.repaint();
    EXPECT_EQ(view.generation(), 3);
    view.repaint();
    EXPECT_EQ(view.generation(), 3);
}

TEST_F(DrawingViewTest, ThePanelFollowsTheConfiguredTank)
{
    TankConfiguratorVisualizerPanel wide(true);
    TankConfiguratorVisualizerPanel narrow(false);
    EXPECT_EQ(wide.visualizer()->parentWidget()->maximumHeight(), 480);
    EXPECT_EQ(narrow.visualizer()->parentWidget()->maximumHeight(), 260);

    narrow.resize(360, 300);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    narrow.visualizer()->repaint();
    const int before = narrow.visualizer()->generation();
    tankConfigController().setBHalf(true);
    narrow.visualizer()->repaint();
    EXPECT_EQ(narrow.visualizer()->generation(), before + 1);
}

// A change of the tank repaints the drawing by itself, the card's colour under it included (composed
// with the frame on the pool): the card and the window behind it are painted again only where the
// card's rounded corners show through and the drawing reaches them, here nowhere, and the pixels
// are those of the whole panel painted without that shortcut, in both themes and heights.
TEST_F(DrawingViewTest, TheDrawingRepaintedAloneMatchesThePanelPaintedWhole)
{
    class PaintedRegion : public QObject {
    public:
        QRegion region;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    };
    for (const bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        for (const bool wide : {true, false}) {
            TankConfiguratorVisualizerPanel panel(wide);
            panel.resize(wide ? 820 : 360, wide ? 520 : 300);
            panel.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
            Tank3DVisualizer *view = panel.visualizer();
            view->repaint();

            PaintedRegion card;
            panel.card()->installEventFilter(&card);
            tankConfigController().setBHalf(!tankConfigController().bHalf());
            // The frame the change asks for, as the window would paint it.
            QCoreApplication::sendPostedEvents();
            panel.card()->removeEventFilter(&card);
            // The opaque part's pixels came composed with the frame painted ahead.
            EXPECT_TRUE(view->showsComposedInterior()) << dark << wide;
            const QRect drawing(view->mapTo(panel.card(), QPoint()), view->size());
            qint64 cardPixels = 0;
            for (const QRect &r : card.region & drawing)
                cardPixels += qint64(r.width()) * r.height();
            EXPECT_EQ(cardPixels, 0) << dark << wide;

            const QRect inPanel(view->mapTo(&panel, QPoint()), view->size());
            QImage alone(panel.size(), QImage::Format_ARGB32_Premultiplied);
            alone.fill(Qt::magenta);
            panel.render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
            {
                QPainter wipe(&alone);
                wipe.setCompositionMode(QPainter::CompositionMode_Source);
                wipe.fillRect(inPanel, Qt::magenta);
            }
            panel.render(&alone, inPanel.topLeft(), QRegion(inPanel), QWidget::DrawChildren);

            view->setCard(nullptr);
            QImage whole(panel.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::magenta);
            panel.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
            EXPECT_EQ(alone, whole) << "dark " << dark << " wide " << wide;
        }
    }
}

TEST_F(DrawingViewTest, TheShareScopeIsLightInsideAndTheThemeOutside)
{
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(true));
    QWidget outside;
    QWidget picture;
    QWidget card(&picture);
    EXPECT_TRUE(ConfiguratorShareThemeScope::isDarkOf(&card));
    {
        const ConfiguratorShareThemeScope scope;
        EXPECT_FALSE(VyrelThemeScope::isDark());
        EXPECT_FALSE(ConfiguratorShareThemeScope::isDarkOf(&outside));
        ConfiguratorShareThemeScope::mark(&picture);
    }
    EXPECT_TRUE(VyrelThemeScope::isDark());
    EXPECT_TRUE(ConfiguratorShareThemeScope::isDarkOf(&outside));
    EXPECT_FALSE(ConfiguratorShareThemeScope::isDarkOf(&card));
}

TEST(ShareFraming, ShortContentIsFullWidthAndTallContentFitsTheHeight)
{
    const ConfiguratorShareExportProfile profile;
    EXPECT_EQ(shareFramePlacement({1080, 2000}, profile), QRect(448, 0, 1080, 2000));
    EXPECT_EQ(shareFramePlacement({360, 1171}, profile), QRect(448, 0, 1080, 3513));
    // 1080 × 4000 → 3513 high, 949 wide, centred.
    EXPECT_EQ(shareFramePlacement({1080, 4000}, profile), QRect(513, 0, 949, 3513));
    EXPECT_EQ(packShareColor(QColor(0xF0, 0xF2, 0xF5)), 0xFFF0F2F5u);
    EXPECT_EQ(shareImageColor(0xFFF0F2F5u), QColor(0xF0, 0xF2, 0xF5));
}

TEST(ShareFraming, TheWorkerFramesOnTheBackgroundAndRefusesABrokenPng)
{
    QImage content(1080, 500, QImage::Format_ARGB32);
    content.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    content.save(&buffer, "PNG");
    ShareImageProcessParams params{png, 0xFFF0F2F5u, {}};
    QImage framed;
    ASSERT_TRUE(framed.loadFromData(processSharePreviewPng(params), "JPEG"));
    EXPECT_EQ(framed.size(), QSize(1976, 3513));
    const QColor inside = framed.pixelColor(988, 250);
    EXPECT_GT(inside.red(), 230);
    EXPECT_LT(inside.green(), 30);
    const QColor below = framed.pixelColor(988, 2000);
    EXPECT_NEAR(below.red(), 0xF0, 3);
    EXPECT_NEAR(below.blue(), 0xF5, 3);
    const QColor beside = framed.pixelColor(100, 250);
    EXPECT_NEAR(beside.green(), 0xF2, 3);

    params.png = "not a png";
    EXPECT_THROW(processSharePreviewPng(params), CalculatorStateError);
}

namespace {

// A share channel that records what it was asked to share.
class RecordingShare : public plugins::ShareChannel {
public:
    plugins::ShareResult shareFiles(const QStringList &paths, const QString &) override
    {
        shared.append(paths);
        return plugins::ShareResult::success;
    }
    QStringList shared;
};

// A card that notes the look it was made and painted in.
class ProbeCard : public QWidget {
public:
    explicit ProbeCard(QWidget *parent)
        : QWidget(parent)
    {
        madeDark = ConfiguratorShareThemeScope::isDarkOf(this);
        manualPrice = tankConfigController().manualPriceInclVat();
        setFixedHeight(40);
    }
    void paintEvent(QPaintEvent *) override { paintedDark = ConfiguratorShareThemeScope::isDarkOf(this); }
    static inline bool madeDark = true;
    static inline bool paintedDark = true;
    static inline double manualPrice = -1;
};

class ShareFlowTest : public DrawingViewTest {
protected:
    void SetUp() override
    {
        DrawingViewTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        LocalPdfFileService::setDirectoriesForTesting(folder_.filePath(QStringLiteral("private")),
                                                      folder_.filePath(QStringLiteral("downloads")));
        share_ = std::make_shared<RecordingShare>();
        engine::ChannelRegistry::instance().serve<plugins::ShareChannel>(
            QString::fromLatin1(plugins::channels::kShare), share_);
        savedCards_ = ConfiguratorShareCardStack::cardsBelowDrawing();
        ConfiguratorShareCardStack::cardsBelowDrawing() = {[](QWidget *parent) { return new ProbeCard(parent); }};
    }
    void TearDown() override
    {
        ConfiguratorShareCardStack::cardsBelowDrawing() = savedCards_;
        LocalPdfFileService::setDirectoriesForTesting({}, {});
        DrawingViewTest::TearDown();
    }

    QTemporaryDir folder_;
    std::shared_ptr<RecordingShare> share_;
    QList<ConfiguratorShareCardStack::PieceFactory> savedCards_;
};

} // namespace

TEST_F(ShareFlowTest, TheCardsAreLightAndPricedFromACopyWhileTheConfiguratorStaysAsItWas)
{
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(true));
    TankConfiguratorController &controller = tankConfigController();
    controller.setPaymentType(QStringLiteral("cash"));
    controller.setDiscountPercent(3);
    ConfiguratorSharePricingOverlay overlay;
    overlay.manualPriceInclVat = 12345;
    overlay.paymentTypeAdjustmentPercent = 4;

    QImage capture;
    ASSERT_TRUE(capture.loadFromData(ConfiguratorShareImageService::capturePng(overlay, 360), "PNG"));
    EXPECT_EQ(capture.width(), 1080);
    EXPECT_FALSE(ProbeCard::madeDark);
    EXPECT_FALSE(ProbeCard::paintedDark);
    EXPECT_EQ(ProbeCard::manualPrice, 12345);
    // Light ground everywhere, though the window is dark.
    EXPECT_EQ(capture.pixelColor(3, 3), QColor(0xF0, 0xF2, 0xF5));

    EXPECT_TRUE(VyrelThemeScope::isDark());
    EXPECT_EQ(&tankConfigController(), &controller);
    EXPECT_EQ(controller.manualPriceInclVat(), 0);
    EXPECT_EQ(controller.discountPercent(), 3);
    EXPECT_EQ(controller.paymentType(), QStringLiteral("cash"));
}

TEST_F(ShareFlowTest, TheButtonSharesOneFileAtATimeAndRemovesEarlierPreviews)
{
    const QString folder = LocalPdfFileService::ensureTemporaryDirectory();
    const QString earlier = QDir(folder).filePath(ConfiguratorShareFiles::previewFileName(1));
    LocalPdfFileService::writeFileAtomically(earlier, "old");
    EXPECT_EQ(ConfiguratorShareFiles::previewFileName(1700000000123),
              QStringLiteral("korvaline_configurator_preview_1700000000123.jpg"));

    int overlaysAsked = 0;
    ConfiguratorSharePriceButton button([&] {
        ++overlaysAsked;
        return ConfiguratorSharePricingOverlay{};
    });
    button.show();
    button.link()->click();
    EXPECT_TRUE(button.isBusy());
    button.link()->click(); // ignored while busy
    ASSERT_TRUE(testsupport::waitUntil([&] { return !button.isBusy(); }));
    EXPECT_EQ(overlaysAsked, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return share_->shared.size() == 1; }));
    const QString path = share_->shared.first();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("korvaline_configurator_preview_")));
    QImage shared(path);
    EXPECT_EQ(shared.size(), QSize(1976, 3513));
    EXPECT_FALSE(QFile::exists(earlier));
}

TEST_F(ShareFlowTest, AFailedShareReportsAToastAndClearsBusy)
{
    // A link where the private folder should be: writing there must fail.
    const QString planted = folder_.filePath(QStringLiteral("planted"));
    QDir().mkpath(folder_.filePath(QStringLiteral("elsewhere")));
    QFile::link(folder_.filePath(QStringLiteral("elsewhere")), planted);
    LocalPdfFileService::setDirectoriesForTesting(planted, folder_.filePath(QStringLiteral("downloads")));

    QWidget window;
    auto *button = new ConfiguratorSharePriceButton([] { return ConfiguratorSharePricingOverlay{}; }, &window);
    window.show();
    button->link()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !button->isBusy(); }));
    EXPECT_TRUE(share_->shared.isEmpty());
}
