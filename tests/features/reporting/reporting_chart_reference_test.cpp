#include "core/localization/label_translation.h"
#include "features/reporting/widgets/reporting_exploded_pie_chart.h"
#include "features/reporting/widgets/reporting_line_chart.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_reporting_colors.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "tests/support/differing_pixels.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace features;
using namespace features::reporting;

namespace {

QString referencePath(const QString &name)
{
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/reference/") + name + QStringLiteral(".png");
}

template <class Chart>
QImage render(const Chart &chart, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(VyrelThemeScope::current().colors.card);
    QPainter painter(&image);
    chart.paintChart(painter, QSizeF(size));
    painter.end();
    return image;
}

// Six months of offers and orders, and a profit that dips below zero: every part of the line
// chart at once (fill, smoothing, negative range, compact thousands, axis labels).
std::unique_ptr<ReportingLineChart> lineChart()
{
    return std::make_unique<ReportingLineChart>(
        QStringList{QStringLiteral("Tem"), QStringLiteral("Ağu"), QStringLiteral("Eyl"), QStringLiteral("Eki"), QStringLiteral("Kas"),
         QStringLiteral("Ara")},
        QList<ReportingLineSeries>{{{12, 18, 9, 24, 30, 21}, AppReportingColors::trendOffers(), true},
         {{4, 7, 5, 11, 9, 12}, AppReportingColors::trendOrders(), true},
         {{-3, 2, 6, -1, 4, 8}, AppReportingColors::loss(), false}});
}

std::unique_ptr<ReportingExplodedPieChart> pieChart()
{
    return std::make_unique<ReportingExplodedPieChart>(QList<ReportingPieSlice>{{52000, AppReportingColors::materialCost()},
                                      {18000, AppReportingColors::productionLaborCost()},
                                      {0, AppReportingColors::assemblyLaborCost()},
                                      {9500, AppReportingColors::shippingCost()}});
}

} // namespace

// The charts are the product: their pictures are compared with reviewed references. After an
// intended change of a chart, regenerate the references with
//   KORVALINE_UPDATE_REFERENCE_IMAGES=1 build/tests/reporting_ui_tests --gtest_filter='ReportingChartReference*'
// and review the new PNGs under tests/features/reporting/reference/ before committing them.
TEST(ReportingChartReference, LineChartAndPieMatchTheReviewedReferences)
{
    AppFontLoader::ensureLoaded();
    const bool update = qEnvironmentVariableIntValue("KORVALINE_UPDATE_REFERENCE_IMAGES") == 1;
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const struct {
            QString name;
            QImage actual;
        } pictures[] = {
            {QStringLiteral("reporting_line_chart_") + theme, render(*lineChart(), QSize(480, 220))},
            {QStringLiteral("reporting_pie_") + theme, render(*pieChart(), QSize(168, 168))},
        };
        for (const auto &picture : pictures) {
            if (update) {
                ASSERT_TRUE(picture.actual.save(referencePath(picture.name))) << picture.name.toStdString();
                continue;
            }
            QImage reference(referencePath(picture.name));
            ASSERT_FALSE(reference.isNull()) << "missing reference " << picture.name.toStdString();
            reference = reference.convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(reference.size(), picture.actual.size()) << picture.name.toStdString();
            // Anti-aliasing and glyphs may shift a little between machines; a broken chart moves
            // whole lines and sectors.
            const int limit = picture.actual.width() * picture.actual.height() / 200;
            const int differing = testsupport::differingPixels(picture.actual, reference, 32);
            EXPECT_LE(differing, limit) << picture.name.toStdString();
            if (differing > limit)
                picture.actual.save(QDir::temp().filePath(picture.name + QStringLiteral("_actual.png")));
        }
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

TEST(ReportingChartReference, AChartWithoutDataOrRoomDrawsNothing)
{
    const auto blank = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    };
    const auto drawn = [&](const auto &chart, QSize size) {
        QImage image = blank(size);
        QPainter painter(&image);
        chart.paintChart(painter, QSizeF(size));
        painter.end();
        return image;
    };
    const ReportingLineSeries series{{1, 2, 3}, AppReportingColors::revenue(), false};
    EXPECT_EQ(drawn(ReportingLineChart({}, {series}), QSize(300, 220)), blank(QSize(300, 220)));
    EXPECT_EQ(drawn(ReportingLineChart({QStringLiteral("a")}, {}), QSize(300, 220)), blank(QSize(300, 220)));
    EXPECT_EQ(drawn(ReportingLineChart({QStringLiteral("a"), QStringLiteral("b")}, {series}), QSize(34, 220)),
              blank(QSize(34, 220)));
    EXPECT_EQ(drawn(ReportingExplodedPieChart({{0, AppReportingColors::revenue()}, {-4, AppReportingColors::loss()}}),
                    QSize(128, 128)),
              blank(QSize(128, 128)));
    // A single positive slice is one full disc in its colour: the centre and the four points half
    // a radius away all carry it.
    const QImage disc = drawn(ReportingExplodedPieChart({{0, AppReportingColors::loss()}, {4, AppReportingColors::revenue()}}),
                              QSize(128, 128));
    for (const QPoint p : {QPoint(64, 64), QPoint(64, 40), QPoint(64, 88), QPoint(40, 64), QPoint(88, 64)})
        EXPECT_EQ(disc.pixelColor(p), AppReportingColors::revenue()) << p.x() << "," << p.y();
}
