/*
 * Lays out one line with a dot, a name and a value. The constructor settles everything: it picks
 * the name, sets fonts and colours, and gives the name the spare width. Afterwards the text
 * getters read from the labels, while the key and the optional dot colour are kept as members for
 * callers to ask for.
 */
#include "features/reporting/widgets/reporting_metric_row.h"

#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QHBoxLayout>
#include <QPainter>

namespace features::reporting {

namespace {

constexpr int kMetricDot = 8;

// Takes the full height of the row and centres the dot while painting: 8 in a height of 16 leaves
// 4 above and below. The fallback colour is looked up at each paint, so it is not frozen at
// construction.
class MetricDot : public QWidget {
public:
    explicit MetricDot(std::optional<QColor> color, QWidget *parent = nullptr)
        : QWidget(parent)
        , color_(std::move(color))
    {
        setFixedSize(kMetricDot, ReportingMetricRow::kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_.value_or(AppReportingColors::metricDot()));
        painter.drawEllipse(QRectF(0, (height() - kMetricDot) / 2.0, kMetricDot, kMetricDot));
    }

private:
    std::optional<QColor> color_;
};

// Works on a copy of the palette and changes one role, so the label's other colours stay as they
// were.
void setInk(QWidget *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

ReportingMetricRow::ReportingMetricRow(const QString &labelKey, std::optional<QString> labelText,
                                       const QString &valueText, std::optional<QColor> dotColor, QWidget *parent)
    : QWidget(parent)
    , labelKey_(labelKey)
    , dotColor_(std::move(dotColor))
{
    setObjectName(QStringLiteral("reportingMetricRow"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Uses the member, because the dotColor parameter has already been moved from.
    row->addWidget(new MetricDot(dotColor_));
    // value_or evaluates its argument first, so the key is translated even when labelText wins.
    label_ = new AppElidedLabel(labelText.value_or(LabelTranslation::translate(labelKey)));
    label_->setFont(AppFonts::atPixels(12));
    setInk(label_, AppReportingColors::chartSecondaryText());
    value_ = new AppElidedLabel(valueText);
    value_->setFont(AppFonts::atPixels(12, QFont::Medium));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The figure keeps its width; the name gives way.
    value_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setInk(value_, AppReportingColors::chartPrimaryText());
    row->addWidget(label_, 1);
    row->addWidget(value_, 0);
}

QString ReportingMetricRow::labelText() const
{
    return label_->fullText();
}

QString ReportingMetricRow::valueText() const
{
    return value_->fullText();
}

} // namespace features::reporting
