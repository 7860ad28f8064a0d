/*
 * Lays out the conversion card once, from a summary it does not keep: a fixed square on the left
 * and a column of texts on the right. The offer count alone decides whether the square holds the
 * pie or the icon. The texts and the legend are built in both cases. Another period or language
 * therefore needs a new card.
 */
#include "features/reporting/widgets/reporting_conversion_card.h"

#include "common/widgets/app_elided_label.h"
#include "common/widgets/app_vyrel_toolbar_icon.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_chart_legend.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "features/reporting/widgets/reporting_exploded_pie_chart.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::reporting {

ReportingConversionCard::ReportingConversionCard(const ReportingSummary &summary, const QString &languageCode,
                                                 QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_conversion_section"), new QWidget, parent)
{
    setObjectName(QStringLiteral("reportingConversionCard"));
    auto *row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *square = new QWidget;
    // The square has the same size with pie or icon, so the texts start at 144 px (128 plus the
    // spacing of 16) either way.
    square->setFixedSize(kPieSide, kPieSide);
    auto *squareLayout = new QGridLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    // The same condition under which the summary text has a percentage: with no offers the icon
    // stands beside "0 / 0 (—)".
    if (summary.offers.count > 0) {
        // The slices use the summary's display count, while the text below uses the stored
        // offersConverted. With 4 conversions stored for 3 offers the text therefore shows 4 / 3
        // and 133.3 %, so the two should not be expected to agree in every case.
        pie_ = new ReportingExplodedPieChart(
            {{double(summary.convertedOffersForDisplay()), AppReportingColors::convertedOffers()},
             {double(summary.unconvertedOffers()), AppReportingColors::unconvertedOffers()}});
        pie_->setObjectName(QStringLiteral("reportingConversionPie"));
        squareLayout->addWidget(pie_, 0, 0);
    } else {
        auto *icon = new AppVyrelToolbarIcon(ReportingConstants::reportsIcon(), 48);
        icon->setObjectName(QStringLiteral("reportingConversionIcon"));
        squareLayout->addWidget(icon, 0, 0, Qt::AlignCenter);
    }
    // Top alignment keeps the square level with the summary line when the texts grow taller than
    // it.
    row->addWidget(square, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    summaryLabel_ = new AppElidedLabel(ReportingDisplayFormatter::conversionSummary(summary, languageCode));
    summaryLabel_->setObjectName(QStringLiteral("reportingConversionSummary"));
    summaryLabel_->setFont(AppFonts::atPixels(14, QFont::Medium));
    // Changed on a copy and set back, as a widget's palette cannot be edited in place. The colour
    // is read here once, whereas the caption below asks for its colour at each paint.
    QPalette palette = summaryLabel_->palette();
    palette.setColor(QPalette::WindowText, AppReportingColors::chartPrimaryText());
    summaryLabel_->setPalette(palette);
    column->addWidget(summaryLabel_);
    column->addWidget(new ReportingClampedText(LabelTranslation::translate(QStringLiteral("reporting_conversion_caption")),
                                               AppFonts::atPixels(12), 2,
                                               [] { return AppReportingColors::chartSecondaryText(); }));
    column->addSpacing(4);
    // Uses the same two colour calls as the pie and in the same order, so a colour changed in one
    // place has to be changed in the other. The single column puts the entries under each other
    // and allows each label four lines.
    column->addWidget(new ReportingChartLegend(
        {{AppReportingColors::convertedOffers(), LabelTranslation::translate(QStringLiteral("reporting_chart_converted"))},
         {AppReportingColors::unconvertedOffers(), LabelTranslation::translate(QStringLiteral("reporting_chart_not_converted"))}},
        1));
    // Takes up the spare height, so the texts stay together at the top.
    column->addStretch(1);
    row->addLayout(column, 1);
}

QString ReportingConversionCard::summaryText() const
{
    // Read back from the label, so the card holds no second copy that could differ from it.
    return summaryLabel_->fullText();
}

} // namespace features::reporting
