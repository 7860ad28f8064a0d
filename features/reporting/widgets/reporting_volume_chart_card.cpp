/*
 * Shows offer and order volume as split bars. The constructor reduces each group of stats to a
 * VolumeChartRow, and barBlock() turns a row into a heading, a VolumeBar and a legend. Two scales
 * are derived from the same volumes: whole-number weights set the widths in the bar, and the
 * unrounded volumes give the percentages in the legend. If neither group has any volume, a bare
 * track takes the place of the blocks.
 */
#include "features/reporting/widgets/reporting_volume_chart_card.h"

#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_chart_legend.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace features::reporting {

namespace {

constexpr qreal kBarRadius = 10;

// Volumes are in cubic metres, and total is the sum of the two materials, so their shares add up
// to 100 percent before formatting.
struct VolumeChartRow {
    QString label;
    double total = 0;
    double stainless = 0;
    double galvanized = 0;
};

// A bar with rounded ends, its parts side by side in proportion to their weights; without parts
// it is the empty track.
class VolumeBar : public QWidget {
public:
    explicit VolumeBar(QList<ReportingVolumeChartCard::BarPart> parts, QWidget *parent = nullptr)
        : QWidget(parent)
        , parts_(std::move(parts))
    {
        setObjectName(QStringLiteral("reportingVolumeBar"));
        setFixedHeight(ReportingConstants::kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The parts are plain rectangles; clipping to the rounded outline first is what rounds the
        // outer ends and leaves the joint between two parts straight.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kBarRadius, kBarRadius);
        painter.setClipPath(clip);
        painter.fillRect(rect(), AppReportingColors::barTrack());
        int total = 0;
        for (const auto &part : parts_)
            total += part.weight;
        // With no weight to divide by, the track painted above is the whole picture.
        if (total <= 0)
            return;
        qreal x = 0;
        for (const auto &part : parts_) {
            // Widths stay fractional and x accumulates them, so neighbouring parts meet and
            // together fill the bar. Weights 1250 and 750 in a bar 400 pixels wide give 250 and
            // 150.
            const qreal w = width() * qreal(part.weight) / total;
            painter.fillRect(QRectF(x, 0, w, height()), part.color);
            x += w;
        }
    }

private:
    QList<ReportingVolumeChartCard::BarPart> parts_;
};

// Styles the label in place and hands the same pointer back, so the call can sit inside
// addWidget().
QWidget *inkLabel(AppElidedLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Expects a row whose total is above zero; the constructor skips the others. The returned block
// has no parent until the caller adds it to a layout.
QWidget *barBlock(const VolumeChartRow &row, const QString &language)
{
    using F = ReportingDisplayFormatter;
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("reportingVolumeRow"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // The stretch of 1 gives the name the spare width and pushes the total to the right edge.
    head->addWidget(inkLabel(new AppElidedLabel(row.label), AppFonts::atPixels(12, QFont::Medium),
                             AppReportingColors::chartPrimaryText()),
                    1);
    auto *total = new AppElidedLabel(F::volume(row.total, language));
    total->setObjectName(QStringLiteral("reportingVolumeTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    head->addWidget(inkLabel(total, AppFonts::atPixels(12, QFont::Medium), AppReportingColors::chartPrimaryText()));
    column->addLayout(head);

    QList<ReportingVolumeChartCard::BarPart> parts;
    QList<ReportingLegendEntry> legend;
    // Works from the volumes, not the rounded weights: 1.25 out of 2.0 gives 62.5. It is called
    // just for a part above zero, so the divisor is positive.
    const auto share = [&](double part) { return std::optional<double>(part / row.total * 100); };
    // A material with no volume gets neither a bar part nor a legend entry. The check has to come
    // before weightOf(), which would give even zero a weight of 1.
    if (row.stainless > 0) {
        parts << ReportingVolumeChartCard::BarPart{row.stainless, ReportingVolumeChartCard::weightOf(row.stainless),
                                                   AppReportingColors::stainlessVolume()};
        legend << ReportingLegendEntry{AppReportingColors::stainlessVolume(),
                                       F::labelWithShare(LabelTranslation::translate(QStringLiteral("reporting_chart_stainless")),
                                                         language, share(row.stainless))};
    }
    // Added second to both lists, so galvanized is on the right in the bar and second in the
    // legend.
    if (row.galvanized > 0) {
        parts << ReportingVolumeChartCard::BarPart{row.galvanized, ReportingVolumeChartCard::weightOf(row.galvanized),
                                                   AppReportingColors::galvanizedVolume()};
        legend << ReportingLegendEntry{AppReportingColors::galvanizedVolume(),
                                       F::labelWithShare(LabelTranslation::translate(QStringLiteral("reporting_chart_galvanized")),
                                                         language, share(row.galvanized))};
    }
    column->addWidget(new VolumeBar(parts));
    column->addWidget(new ReportingChartLegend(legend));
    return block;
}

} // namespace

int ReportingVolumeChartCard::weightOf(double volume)
{
    return std::max(1, int(std::lround(volume * 1000)));
}

ReportingVolumeChartCard::ReportingVolumeChartCard(const ReportingSummary &summary, const QString &languageCode,
                                                   QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_volume_chart_title"), new QWidget, parent)
{
    setObjectName(QStringLiteral("reportingVolumeChartCard"));
    const auto rowOf = [](const QString &labelKey, const ReportingMaterialVolumeStats &stats) {
        VolumeChartRow row;
        row.label = LabelTranslation::translate(labelKey);
        // The comparison also turns a negative or NaN volume into 0, so one bad figure cannot
        // spoil the total or reverse a bar.
        row.stainless = stats.stainlessVolumeM3 > 0 ? stats.stainlessVolumeM3 : 0;
        row.galvanized = stats.galvanizedVolumeM3 > 0 ? stats.galvanizedVolumeM3 : 0;
        // The bar shows the two materials, so its total is theirs, not the stored total.
        row.total = row.stainless + row.galvanized;
        return row;
    };
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Offers come before orders, both on screen and in rowLabels_.
    for (const VolumeChartRow &row : {rowOf(QStringLiteral("reporting_offers_section"), summary.offers),
                                      rowOf(QStringLiteral("reporting_orders_section"), summary.orders)}) {
        // A group without volume is left out entirely, which also protects the share calculation
        // in barBlock() from dividing by zero.
        if (!(row.total > 0))
            continue;
        rowLabels_ << row.label;
        column->addWidget(barBlock(row, languageCode));
    }
    // rowLabels_ doubles as the record of what was drawn; if it is empty, the card still shows one
    // track without heading or legend.
    if (rowLabels_.isEmpty())
        column->addWidget(new VolumeBar({}));
}

} // namespace features::reporting
