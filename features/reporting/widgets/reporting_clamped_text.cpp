/*
 * Wraps a text to the width at hand and reports the height that takes, so layouts can trade width
 * for height. Measuring and painting both go through linesFor, which keeps the reserved height and
 * the drawn lines in step. Nothing is cached: lines are worked out anew from the current text,
 * font and width.
 */
#include "features/reporting/widgets/reporting_clamped_text.h"

#include "ui/utils/clamped_text_lines.h"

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
    // Without this flag on the policy, a parent layout would not ask for heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportingClampedText::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    // The new text may take another number of lines, so the layout must measure again; update is
    // needed too, as an unchanged size brings no repaint.
    updateGeometry();
    update();
}

QStringList ReportingClampedText::linesFor(qreal width) const
{
    if (text_.isEmpty() || width <= 0)
        return {};
    return ui::clampedTextLines(text_, font(), width, maxLines_);
}

int ReportingClampedText::heightForWidth(int width) const
{
    // An empty text still takes one line, so the rows around it do not jump when text arrives.
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
    // Rounded once over the whole block: three lines of 14.2 px need 43 px, not 45.
    return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

QSize ReportingClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The spare pixel keeps rounding from pushing the last word onto a second line.
    const int width = int(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    return QSize(width, heightForWidth(width));
}

QSize ReportingClampedText::minimumSizeHint() const
{
    // A width of zero lets a layout narrow the text as far as it needs, with wrapping and cutting
    // to follow.
    return QSize(0, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

void ReportingClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // An empty colour function falls back to the palette.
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
