/*
 * Builds one small row of dot and label per legend entry and places the rows either in a grid or
 * in a wrapping flow. The constructor does all the work: it picks the layout once from the column
 * count, then adds the entries in their given order. Entries and labels are kept in that same
 * order, so an index means the same entry in both lists.
 */
#include "features/reporting/widgets/reporting_chart_legend.h"

#include "common/widgets/app_wrap_layout.h"
#include "features/features_namespace.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace features::reporting {

namespace {

constexpr int kLegendDot = 8;
constexpr int kLegendDotGap = 5;

class LegendDot : public QWidget {
public:
    // As tall as the label's first line, so the dot sits on its middle.
    LegendDot(QColor color, int lineHeight, QWidget *parent = nullptr)
        : QWidget(parent)
        , color_(std::move(color))
    {
        // A line of 15 px gives a widget 8 wide and 15 high, with the dot painted 3.5 px from the
        // top. The maximum keeps the dot whole when the line is lower than 8 px.
        setFixedSize(kLegendDot, std::max(kLegendDot, lineHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(0, (height() - kLegendDot) / 2.0, kLegendDot, kLegendDot));
    }

private:
    // Copied when the dot is made, so a new theme colour needs a new legend; the label beside it
    // asks for its colour at each paint.
    QColor color_;
};

} // namespace

ReportingChartLegend::ReportingChartLegend(QList<ReportingLegendEntry> entries, std::optional<int> columns,
                                           QWidget *parent)
    : QWidget(parent)
    , entries_(std::move(entries))
{
    // A column count of zero or less falls back to the flow, which also keeps it out of the
    // divisions below.
    const bool inColumns = columns && *columns > 0;
    QGridLayout *grid = nullptr;
    AppWrapLayout *flow = nullptr;
    if (inColumns) {
        grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(kSpacing);
        grid->setVerticalSpacing(kSpacing);
        // Equal stretch shares the width evenly, whatever the lengths of the labels.
        for (int c = 0; c < *columns; ++c)
            grid->setColumnStretch(c, 1);
    } else {
        flow = new AppWrapLayout(kSpacing, kSpacing, this);
        flow->setContentsMargins(0, 0, 0, 0);
    }
    for (int i = 0; i < entries_.size(); ++i) {
        const ReportingLegendEntry &entry = entries_.at(i);
        auto *item = new QWidget;
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kLegendDotGap);
        auto *label = new ReportingClampedText(entry.label, AppFonts::atPixels(12), inColumns ? 4 : 2,
                                               [] { return AppReportingColors::chartSecondaryText(); });
        // Measured on the label's own font, so the label has to exist before its dot. Rounded up
        // because widget heights are whole pixels.
        const int lineHeight = int(std::ceil(QFontMetricsF(label->font()).lineSpacing()));
        // Aligned to the top so that the dot stays beside the first line when the label wraps.
        row->addWidget(new LegendDot(entry.color, lineHeight), 0, Qt::AlignTop);
        row->addWidget(label, 1);
        item->setObjectName(QStringLiteral("reportingLegendEntry"));
        labels_ << label;
        // Fills row by row: with 3 columns, the entry at index 4 goes to row 1, column 1.
        if (grid)
            grid->addWidget(item, i / *columns, i % *columns);
        else
            flow->addWidget(item);
    }
}

} // namespace features::reporting
