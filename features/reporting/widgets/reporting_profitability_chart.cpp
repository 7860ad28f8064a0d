/*
 * Compares revenue, cost and profit as three horizontal bars on one scale. barsFor does the
 * arithmetic: it converts the lira amounts to the display currency, finds the largest magnitude
 * and gives each bar a fraction, a colour and a formatted text. The constructor stores that list
 * and builds a label, a value and a track for each entry. Without a usable conversion the list is
 * empty and so is the chart.
 */
#include "features/reporting/widgets/reporting_profitability_chart.h"

#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/utils/reporting_currency_converter.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace features::reporting {

namespace {

// A rounded track filled from the left by a fraction, which is clamped to 0 to 1 so the fill
// cannot run past either end.
class ProfitTrack : public QWidget {
public:
    ProfitTrack(double fraction, QColor color, QWidget *parent = nullptr)
        : QWidget(parent)
        , fraction_(std::clamp(fraction, 0.0, 1.0))
        , color_(std::move(color))
    {
        setObjectName(QStringLiteral("reportingProfitTrack"));
        setFixedHeight(ReportingConstants::kProfitTrackHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = height() / 2.0;
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius, radius);
        // The clip shapes track and fill together. The fill is a plain rectangle, so its left end
        // follows the rounding while its right edge stays straight until it reaches the track's
        // end.
        painter.setClipPath(clip);
        painter.fillRect(rect(), AppReportingColors::barTrack());
        // A width of 200 and a fraction of 0.4 fill the first 80.
        painter.fillRect(QRectF(0, 0, width() * fraction_, height()), color_);
    }

private:
    double fraction_;
    QColor color_;
};

void setBarInk(QWidget *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

QList<ReportingProfitabilityChart::Bar> ReportingProfitabilityChart::barsFor(const ReportingProfitabilityStats &stats,
                                                                             const ReportingDisplaySettings &display)
{
    const auto convert = [&](double amount) {
        return ReportingCurrencyConverter::convertTryAmount(amount, display.currency, display.eurRate, display.usdRate);
    };
    const std::optional<double> revenue = convert(stats.revenueExclVatTry);
    const std::optional<double> cost = convert(stats.totalCostTry);
    // Profit starts from revenueWithCostExclVatTry, not from the revenue of the first bar, so it
    // need not equal the first bar minus the second. With revenue 1000, revenue with cost 800 and
    // cost 600, profit is 200, not 400.
    const std::optional<double> profit = convert(stats.revenueWithCostExclVatTry - stats.totalCostTry);
    // All three or none: a bar left out would make the others misleading.
    if (!revenue || !cost || !profit)
        return {};
    // Magnitudes are used because profit can be negative. Revenue 1000, cost 1200 and profit -200
    // give a scale of 1200 and fractions of about 0.83, 1 and 0.17.
    const double scale = std::max({std::abs(*revenue), std::abs(*cost), std::abs(*profit)});
    const auto bar = [&](const QString &key, double value, const QColor &color) {
        // The length drops the sign but the text gets the signed value. When all amounts are zero
        // the scale is zero too, and the fraction is set to 0 instead of dividing.
        return Bar{key, value, scale > 0 ? std::abs(value) / scale : 0.0, color,
                   ReportingDisplayFormatter::currencyAmount(value, display.languageCode, display.currency)};
    };
    // A profit of exactly zero keeps the gross profit label and colour.
    const bool loss = *profit < 0;
    return {bar(QStringLiteral("reporting_total_revenue"), *revenue, AppReportingColors::revenue()),
            bar(QStringLiteral("reporting_total_cost"), *cost, AppReportingColors::totalCost()),
            bar(loss ? QStringLiteral("reporting_chart_loss") : QStringLiteral("reporting_gross_profit"), *profit,
                loss ? AppReportingColors::loss() : AppReportingColors::grossProfit())};
}

ReportingProfitabilityChart::ReportingProfitabilityChart(const ReportingProfitabilityStats &stats,
                                                         const ReportingDisplaySettings &display, QWidget *parent)
    : QWidget(parent)
    , bars_(barsFor(stats, display))
{
    setObjectName(QStringLiteral("reportingProfitabilityChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (const Bar &bar : bars_) {
        auto *block = new QVBoxLayout;
        block->setSpacing(6);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        auto *label = new AppElidedLabel(LabelTranslation::translate(bar.labelKey));
        label->setFont(AppFonts::atPixels(12));
        setBarInk(label, AppReportingColors::chartSecondaryText());
        auto *value = new AppElidedLabel(bar.valueText);
        value->setFont(AppFonts::atPixels(12, QFont::Medium));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setBarInk(value, AppReportingColors::chartPrimaryText());
        // The stretch of 1 gives the spare width to the label, which keeps the value at the right
        // edge.
        head->addWidget(label, 1);
        head->addWidget(value);
        block->addLayout(head);
        block->addWidget(new ProfitTrack(bar.fraction, bar.color));
        column->addLayout(block);
    }
}

} // namespace features::reporting
