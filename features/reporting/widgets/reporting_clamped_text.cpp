#include "features/reporting/widgets/reporting_clamped_text.h"

#include "features/features_namespace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace features::reporting {

ReportingClampedText::ReportingClampedText(const QString &text, const QFont &font, int maxLines,
                                           std::function<QColor()> color, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , maxLines_(std::max(1, maxLines))
    , color_(std::move(color))
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportingClampedText::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QStringList ReportingClampedText::linesFor(qreal width) const
{
    QStringList lines;
    if (text_.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines_ - 1) {
            // The last line allowed takes the rest of the text, cut to fit.
            const QString rest = text_.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ReportingClampedText::heightForWidth(int width) const
{
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
    return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

QSize ReportingClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    return QSize(width, heightForWidth(width));
}

QSize ReportingClampedText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

void ReportingClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_ ? color_() : palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (const QString &line : linesFor(width())) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += metrics.lineSpacing();
    }
}

} // namespace features::reporting
