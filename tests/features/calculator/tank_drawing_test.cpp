/*
 * Pins the tank drawing from its arithmetic up to its finished pixels. The geometry tests check
 * cut lists, roof panels, holes and the projection on plain numbers. The reference tests then send
 * whole tanks through the PNG renderer and compare them with stored pictures, sample single pixels
 * or provoke errors. The last tests drive the painter directly, to compare its looks, its two ways
 * of painting and the area it says it touches. The renderer takes its sizes as h, a, b, while the
 * painter and the projection take b, a, h, so swapped arguments compile and draw a different tank.
 */
#include "features/calculator/calculator_errors.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/calculator/utils/tank3d_geometry.h"
#include "features/calculator/utils/tank3d_painter.h"
#include "tests/core/support/task_result.h"
#include "tests/support/test_support.h"
#include "tests/support/differing_pixels.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace features;

using namespace features::calculator;

namespace {

// Gives the expected lists the type the geometry functions return. The comparisons are exact,
// which works because whole and half modules have exact binary values.
QList<double> cuts(std::initializer_list<double> values)
{
    return QList<double>(values);
}

} // namespace

// Cuts start at 0, advance by whole modules and close with the extent itself, so 2.5 gives 0, 1,
// 2, 2.5. An extent of 0 still gives two cuts, 0 and 0, unlike the roof's list, which then holds a
// single 0.
TEST(Tank3DGeometry, CutListsEndInTheExtentWithAHalfModuleLast)
{
    const struct {
        double extent;
        QList<double> expected;
    } cases[] = {
        {3, cuts({0, 1, 2, 3})}, {2.5, cuts({0, 1, 2, 2.5})}, {0.5, cuts({0, 0.5})},
        {0, cuts({0, 0})},       {1, cuts({0, 1})},           {12, cuts({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tank3DPainterOffsets::getOffsets(c.extent), c.expected) << c.extent;
    // The trailing cell is the gap between the last two cuts, here 2.5 − 2 = 0.5. A list with one
    // cut has no gap and falls back to a full module of 1.
    EXPECT_EQ(tank3DTrailingCellSize(cuts({0, 1, 2, 2.5})), 0.5);
    EXPECT_EQ(tank3DTrailingCellSize(cuts({0, 1, 2})), 1);
    EXPECT_EQ(tank3DTrailingCellSize(cuts({0})), 1);
}

// A rest below two modules stays in one piece: 5.5 ends with a strip from 4 to 5.5, not with a cut
// at 5.
TEST(Tank3DGeometry, RoofCutsMakeStripsOfTwoModulesWithTheRestLast)
{
    const struct {
        double extent;
        QList<double> expected;
    } cases[] = {
        {4, cuts({0, 2, 4})},   {5, cuts({0, 2, 4, 5})}, {5.5, cuts({0, 2, 4, 5.5})}, {4.5, cuts({0, 2, 4, 4.5})},
        {1, cuts({0, 1})},      {0.5, cuts({0, 0.5})},   {1.5, cuts({0, 1.5})},       {0, cuts({0})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tank3DPainterOffsets::getRoofAxisOffsets(c.extent), c.expected) << c.extent;
}

TEST(Tank3DGeometry, RoofPanelsAreTwoByOneTurnedAsTheStripAllows)
{
    // 5 × 3: two strips of 2 cut at 0, 1, 2, 3 (six panels), one strip of 1 cut at 0, 2, 3.
    const QList<QRectF> roof = tank3DRoofPanels(5, 3);
    ASSERT_EQ(roof.size(), 8);
    // Panels come strip by strip, so indexes 0 to 5 fill the two wide strips and 6 and 7 the
    // narrow one. Index 5 is therefore the third panel of the second strip, and index 6 is the
    // first one turned, 1 wide and 2 long.
    EXPECT_EQ(roof.at(0), QRectF(QPointF(0, 0), QPointF(2, 1)));
    EXPECT_EQ(roof.at(5), QRectF(QPointF(2, 2), QPointF(4, 3)));
    EXPECT_EQ(roof.at(6), QRectF(QPointF(4, 0), QPointF(5, 2)));
    EXPECT_EQ(roof.at(7), QRectF(QPointF(4, 2), QPointF(5, 3)));

    // A strip 1.5 wide is cut every module like a full one and not turned. The cuts 0, 1, 1.5 give
    // two panels, the second 1.5 × 0.5.
    const QList<QRectF> oneAndAHalf = tank3DRoofPanels(1.5, 1.5);
    ASSERT_EQ(oneAndAHalf.size(), 2);
    EXPECT_EQ(oneAndAHalf.at(1), QRectF(QPointF(0, 1), QPointF(1.5, 1.5)));
    EXPECT_EQ(tank3DRoofPanels(0.5, 0.5), QList<QRectF>{QRectF(0, 0, 0.5, 0.5)});
}

TEST(Tank3DGeometry, HoleCountsAndPlacement)
{
    // The count does not simply double with the length: 1 has 8 holes but 2 has 15. A length just
    // short of a module, 0.995, still gets the full 8, and a sliver of 0.01 gets none.
    const struct {
        double length;
        int holes;
    } cases[] = {{1, 8}, {0.5, 4}, {1.5, 11}, {2, 15}, {0.01, 0}, {0, 0}, {0.995, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(tank3DHoleCountForEdgeLength(c.length), c.holes) << c.length;
    // Positions are fractions of the edge, spread evenly with a hole at both ends. A single hole
    // cannot span the edge, so it sits in the middle at 0.5.
    EXPECT_TRUE(tank3DHolePositions(0).isEmpty());
    EXPECT_EQ(tank3DHolePositions(1), cuts({0.5}));
    EXPECT_EQ(tank3DHolePositions(3), cuts({0, 0.5, 1}));
}

TEST(Tank3DGeometry, FitAndProjectionOfTheWorkedCanvas)
{
    // The drawing is centred: its top at 61.26 and its bottom at 838.74 leave the same gap on a
    // canvas 900 high.
    const Tank3DProjection p = Tank3DProjection::fit(QSizeF(1200, 900), 3, 2, 2, 0.02);
    EXPECT_NEAR(p.scale, 172.77, 0.01);
    EXPECT_NEAR(p.cx, 674.81, 0.01);
    EXPECT_NEAR(p.cy, 406.81, 0.01);
    // The nearest bottom corner. Its x is 674.81 − (3 − 2) × 0.8660 × 172.77 = 525.19, and its y
    // is 406.81 + (3 + 2) × 0.5 × 172.77 = 838.74.
    const QPointF front = p.project(3, 2, 0);
    EXPECT_NEAR(front.x(), 525.19, 0.01);
    EXPECT_NEAR(front.y(), 838.74, 0.01);
    // At the back corner both ground coordinates are 0, so only the height counts: x stays at cx,
    // and y is 406.81 − 2 × 172.77 = 61.26.
    const QPointF backTop = p.project(0, 0, 2);
    EXPECT_NEAR(backTop.x(), 674.81, 0.01);
    EXPECT_NEAR(backTop.y(), 61.26, 0.01);

    // The scale is held between 2 and 350. An empty canvas also gets 2, so later steps never
    // receive a zero scale from it.
    EXPECT_EQ(Tank3DProjection::fit(QSizeF(10, 10), 3, 2, 2, 0.05).scale, 2);
    EXPECT_EQ(Tank3DProjection::fit(QSizeF(100000, 100000), 3, 2, 2, 0.05).scale, 350);
    EXPECT_EQ(Tank3DProjection::fit(QSizeF(0, 0), 3, 2, 2, 0.05).scale, 2);
}

TEST(Tank3DGeometry, SmallPanelsAndMarkerShift)
{
    EXPECT_TRUE(tank3DPanelIsSmall(0.5, 20));  // 10 px
    EXPECT_FALSE(tank3DPanelIsSmall(1, 20));   // 20 px
    EXPECT_FALSE(tank3DPanelIsSmall(0.5, 24)); // exactly 12 px is full
    // The factor is capped at 1. The formula below gives about 1.91 for 12 at scale 172.77, hence
    // 1, and about 0.37 for 36 at scale 100. A first argument of 0 would divide by zero and yields
    // 1 instead.
    EXPECT_EQ(tank3DDimensionShiftFactor(12, 172.77), 1);
    const double t = tank3DDimensionShiftFactor(36, 100);
    EXPECT_LT(t, 1);
    EXPECT_NEAR(t, 100 * 0.9526279441580001 * 0.32 / (2.3 * 36), 1e-12);
    EXPECT_EQ(tank3DDimensionShiftFactor(0, 100), 1);
}

namespace {

// Takes the full way through PNG encoding and decoding, so the tests see what a reader of the file
// sees. Bytes that cannot be decoded leave a null image, which the callers' size checks catch.
QImage renderImage(double h, double a, double b, TankIsometricPngRenderer::Options options = {})
{
    QImage image;
    image.loadFromData(TankIsometricPngRenderer::renderNow(h, a, b, options), "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The references lie in the source tree, so an update run overwrites the files there. The
// directory macro has to be a string literal, as it is joined to its neighbour at compile time.
QString referencePath(const QString &name)
{
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/reference/") + name + QStringLiteral(".png");
}

} // namespace

// The drawing is the product: each document's picture is compared with a reviewed reference.
// After an intended change of the drawing, regenerate the references with
//   KORVALINE_UPDATE_REFERENCE_IMAGES=1 build/tests/calculator_tests --gtest_filter='TankDrawingReference*'
// and review the new PNGs under tests/features/calculator/reference/ before committing them.
TEST(TankDrawingReference, DocumentPicturesMatchTheReviewedReferences)
{
    // The names list b, a, h but the numbers follow as h, a, b: tank_b12_a8_h4 is 4, 8, 12.
    const struct {
        const char *name;
        double h, a, b;
    } tanks[] = {
        {"tank_1x1x1", 1, 1, 1},
        {"tank_b2.5_a3_h2.5", 2.5, 3, 2.5},
        {"tank_b12_a8_h4", 4, 8, 12},
        {"tank_all_half", 0.5, 0.5, 0.5},
    };
    // An unset or non-numeric variable reads as 0, so only the value 1 switches to updating.
    const bool update = qEnvironmentVariableIntValue("KORVALINE_UPDATE_REFERENCE_IMAGES") == 1;
    for (const auto &tank : tanks) {
        const QString name = QString::fromLatin1(tank.name);
        const QImage actual = renderImage(tank.h, tank.a, tank.b);
        ASSERT_EQ(actual.size(), QSize(1200, 900)) << tank.name;
        // An update run writes each picture and skips its comparison, so passing in this mode says
        // nothing about the drawing.
        if (update) {
            ASSERT_TRUE(actual.save(referencePath(name))) << tank.name;
            continue;
        }
        QImage reference(referencePath(name));
        // A missing reference ends the whole test here, and later tanks are not compared. Too many
        // differing pixels, checked below, let the loop go on.
        ASSERT_FALSE(reference.isNull()) << "missing reference " << tank.name;
        reference = reference.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(reference.size(), actual.size()) << tank.name;
        // Anti-aliasing and glyphs may shift a little between machines; a broken drawing moves
        // whole panels.
        const int differing = testsupport::differingPixels(actual, reference, 24);
        // One pixel in 500 may differ, which is 2160 of the 1,080,000 pixels.
        EXPECT_LE(differing, actual.width() * actual.height() / 500) << tank.name;
        // Keeps the failing picture in the temporary folder, to be viewed beside its reference.
        if (differing > actual.width() * actual.height() / 500)
            actual.save(QDir::temp().filePath(name + QStringLiteral("_actual.png")));
    }
}

TEST(TankDrawingReference, TheDocumentPictureIsPrintColouredOnWhite)
{
    const QImage image = renderImage(2, 2, 3);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1199, 899), qRgb(255, 255, 255));
    // Roof panels are flat in print: the middle of the roof's first panel is the roof colour.
    const Tank3DProjection p = Tank3DProjection::fit(QSizeF(1200, 900), 3, 2, 2, 0.02);
    // The first panel covers 0 to 2 by 0 to 1, so its middle is (1, 0.5) at roof height 2. The
    // projection has to follow the renderer's default canvas and margin for this point to fall on
    // that panel.
    const QPoint roof = p.project(1, 0.5, 2).toPoint();
    EXPECT_EQ(image.pixel(roof), qRgb(0xE8, 0xED, 0xF2));

    // The offer's square picture with almost no margin.
    TankIsometricPngRenderer::Options offer;
    offer.marginPercent = 0.006;
    offer.renderWidth = 1200;
    offer.renderHeight = 1200;
    EXPECT_EQ(renderImage(2, 2, 3, offer).size(), QSize(1200, 1200));
}

TEST(TankDrawingReference, AHalfModuleTankIsDrawnAtTheScaleCapAndCentred)
{
    const QImage image = renderImage(0.5, 0.5, 0.5);
    const Tank3DProjection p = Tank3DProjection::fit(QSizeF(1200, 900), 0.5, 0.5, 0.5, 0.02);
    ASSERT_EQ(p.scale, 350);
    // The front vertical edge sits on the centre line; the far left and right are white.
    EXPECT_NEAR(p.project(0.5, 0.5, 0).x(), 600, 1e-9);
    // At the cap the walls reach about 152 px (0.5 × 0.8660 × 350) to each side of x = 600, far
    // from the sampled columns near both borders.
    for (int y = 0; y < 900; y += 20) {
        EXPECT_EQ(image.pixel(5, y), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(1194, y), qRgb(255, 255, 255));
    }
}

TEST(TankDrawingReference, ATankWithoutSizeDrawsNothing)
{
    // NaN is listed because it fails every ordered comparison, so a check for sizes of zero or
    // less would let it through. The first entry spells out the array type that the others take
    // on.
    for (const auto &[b, a, h] : {std::array<double, 3>{0, 0, 0}, {3, 0, 2}, {0, 2, 2}, {3, 2, 0},
                                  {std::nan(""), 2, 2}, {-1, 2, 2}}) {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        Tank3DPainter(b, a, h, false, false, 0.05, 12).paint(canvas, QSizeF(300, 200));
        // Painting has to be finished before the image is compared.
        canvas.end();
        QImage empty(300, 200, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        EXPECT_EQ(image, empty) << b << " " << a << " " << h;
    }
}

TEST(TankDrawingReference, TheWorkerRendererGivesTheSameBytesAndReportsAnEmptyEncoding)
{
    const QByteArray viaWorker = resultOf(TankIsometricPngRenderer::render(2, 2, 3));
    EXPECT_EQ(viaWorker, TankIsometricPngRenderer::renderNow(2, 2, 3, {}));
    TankIsometricPngRenderer::Options impossible;
    // An image without width is null and has nothing to encode. The failure has to reach the
    // caller through the task as an exception, not as empty bytes.
    impossible.renderWidth = 0;
    EXPECT_THROW(resultOf(TankIsometricPngRenderer::render(2, 2, 3, impossible)), CalculatorStateError);
}

// The documents that embed the picture itself get the pixels the PNG would have held.
TEST(TankDrawingReference, ThePictureBeforeEncodingHoldsThePngsPixels)
{
    TankIsometricPngRenderer::Options offer;
    offer.marginPercent = 0.006;
    offer.renderWidth = 1200;
    offer.renderHeight = 1200;
    const QImage picture = resultOf(TankIsometricPngRenderer::draw(2.5, 3.5, 2, offer));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(TankIsometricPngRenderer::renderNow(2.5, 3.5, 2, offer), "PNG"));
    // Both sides are brought to RGB32, since images of different formats could compare unequal
    // despite equal colours.
    EXPECT_EQ(picture, decoded.convertToFormat(QImage::Format_RGB32));

    TankIsometricPngRenderer::Options impossible;
    impossible.renderHeight = 0;
    EXPECT_THROW(resultOf(TankIsometricPngRenderer::draw(2, 2, 3, impossible)), CalculatorStateError);
}

TEST(TankDrawing, DarkAndLightScreenLooksDiffer)
{
    const auto render = [](bool dark, bool exportLook) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        Tank3DPainter(3, 2, 2, dark, exportLook, 0.05, 12).paint(canvas, QSizeF(400, 300));
        return image;
    };
    EXPECT_NE(render(true, false), render(false, false));
    // In print the dark flag changes nothing.
    EXPECT_EQ(render(true, true), render(false, true));
}

TEST(TankDrawing, PaintingInBandsGivesThePicturesOfOnePass)
{
    // The cases mix both looks, opaque and transparent targets, and a zoom of 1.5, where 900 × 600
    // device pixels are a canvas of 600 × 400 logical ones.
    const struct {
        double b, a, h;
        bool dark, exportLook;
        QSize size;
        qreal zoom;
        QImage::Format format;
    } cases[] = {
        {12, 8, 4, false, false, QSize(1280, 720), 1, QImage::Format_ARGB32_Premultiplied},
        {2.5, 3, 2.5, true, false, QSize(1280, 720), 1, QImage::Format_ARGB32_Premultiplied},
        {12, 8, 4, false, true, QSize(1200, 1200), 1, QImage::Format_RGB32},
        {0.5, 0.5, 0.5, false, true, QSize(1200, 900), 1, QImage::Format_RGB32},
        {3, 2, 2, false, false, QSize(900, 600), 1.5, QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto &c : cases) {
        const auto render = [&](bool inBands) {
            QImage image(c.size, c.format);
            // RGB32 has no alpha channel, so it starts out white like paper; the other format
            // starts transparent.
            image.fill(c.format == QImage::Format_RGB32 ? Qt::white : Qt::transparent);
            QPainter canvas(&image);
            canvas.scale(c.zoom, c.zoom);
            const Tank3DPainter painter(c.b, c.a, c.h, c.dark, c.exportLook, 0.05, 12);
            const QSizeF logical = QSizeF(c.size) / c.zoom;
            if (inBands)
                painter.paint(canvas, logical);
            else
                painter.paintInOnePass(canvas, logical);
            return image;
        };
        // Qt lays the thinnest outlines out a little differently under the bands' clips, which moves
        // a few dozen pixels; a band seam or a lost panel would differ along whole rows and shapes.
        const QImage inBands = render(true).convertToFormat(QImage::Format_ARGB32);
        const QImage onePass = render(false).convertToFormat(QImage::Format_ARGB32);
        // The allowance is 92 pixels for 1280 × 720 and 54 for 900 × 600, less than one full row,
        // so a seam across the picture fails.
        EXPECT_LE(testsupport::differingPixels(inBands, onePass, 24), c.size.width() * c.size.height() / 10000)
            << c.b << " " << c.a << " " << c.h << " at " << c.size.width();
    }
}

// A change of the tank repaints the screen only within the reach of the drawings before and after
// it: a pixel drawn outside would stay behind. Long, wide, tall and tiny tanks, canvases of the
// configurator and extreme ones (a canvas too small for the smallest scale overflows it), both looks.
TEST(TankDrawing, EveryPixelDrawnLiesWithinTheReach)
{
    const std::array<double, 3> tanks[] = {{3, 2, 2}, {12, 1, 1}, {1, 12, 1}, {1, 1, 6}, {0.5, 0.5, 0.5}, {20, 20, 4}};
    const QSize sizes[] = {{822, 480}, {470, 260}, {300, 900}, {1400, 200}, {60, 40}};
    for (const auto &[b, a, h] : tanks) {
        for (const QSize size : sizes) {
            for (const bool dark : {false, true}) {
                const Tank3DPainter painter(b, a, h, dark, false, 0.05, 12);
                // Wider than the canvas, so a drawing that overflows it is seen whole.
                const QPoint origin(size.width(), size.height());
                // The canvas is the middle ninth of this image: for 60 × 40 the image is 180 × 120
                // and the canvas starts at (60, 40). That leaves one canvas size on every side for
                // overflow.
                QImage image(size * 3, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter canvas(&image);
                    canvas.translate(origin);
                    painter.paintInOnePass(canvas, QSizeF(size));
                }
                // Starts as a null rectangle and grows to the bounds of every pixel with any
                // alpha, so even the faintest anti-aliased edge counts.
                QRect drawn;
                for (int y = 0; y < image.height(); ++y) {
                    // Each pixel of this format is 32 bits wide, which allows reading a row as
                    // QRgb.
                    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(row[x]) != 0)
                            drawn |= QRect(x, y, 1, 1);
                    }
                }
                ASSERT_FALSE(drawn.isEmpty());
                // Rounds outwards to whole pixels, as a pixel covered only in part is still
                // painted.
                const QRect reach = painter.reach(QSizeF(size)).toAlignedRect();
                // The bounds were measured in the large image; taking the origin off again puts
                // them in the canvas coordinates that the reach uses.
                EXPECT_TRUE(reach.contains(drawn.translated(-origin)))
                    << b << " " << a << " " << h << " at " << size.width() << "x" << size.height() << " dark " << dark
                    << ": drawn " << drawn.translated(-origin).left() << "," << drawn.translated(-origin).top() << " "
                    << drawn.width() << "x" << drawn.height() << ", reach " << reach.left() << "," << reach.top() << " "
                    << reach.width() << "x" << reach.height();
            }
        }
    }
    // A tank without a size draws nothing, so its reach has to be empty as well.
    EXPECT_TRUE(Tank3DPainter(0, 2, 2, false, false, 0.05, 12).reach(QSizeF(400, 300)).isEmpty());
}
