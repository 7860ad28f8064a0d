#include "features/calculator/widgets/configurator_text.h"

#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace features::calculator {

ConfiguratorLineText::ConfiguratorLineText(VyrelTextStyle style, std::function<QColor()> color,
                                           Qt::Alignment alignment, Overflow overflow, QWidget *parent)
    : QWidget(parent)
    , style_(std::move(style))
    , font_(style_.font())
    , lineHeight_(qCeil(QFontMetricsF(font_).height()))
    , color_(std::move(color))
    , alignment_(alignment)
    , overflow_(overflow)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ConfiguratorLineText::setText(const QString &text)
{
    if (text == text_)
        return;
    const QSize before = sizeHint();
    text_ = text;
    natural_ = QFontMetricsF(font_).horizontalAdvance(text_);
    // A figure of the same width leaves every layout above it as it was: only the paint changes.
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize ConfiguratorLineText::sizeHint() const
{
    return QSize(qCeil(natural_), lineHeight_);
}

QSize ConfiguratorLineText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void ConfiguratorLineText::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty() || width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_());
    QFont font = font_;
    QString shown = text_;
    const qreal natural = natural_;
    if (natural > width()) {
        if (overflow_ == Overflow::shrink) {
            // Scaled down, never up, so the whole figure stays readable.
            font.setPixelSize(qMax(1, int(std::floor(font.pixelSize() * width() / natural))));
        } else {
            shown = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width());
        }
    }
    painter.setFont(font);
    painter.drawText(rect(), int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

ConfiguratorClampedText::ConfiguratorClampedText(VyrelTextStyle style, std::function<QColor()> color,
                                                 int maxLines, QWidget *parent)
    : QWidget(parent)
    , style_(std::move(style))
    , color_(std::move(color))
    , maxLines_(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ConfiguratorClampedText::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    wrapped_.clear();
    updateGeometry();
    update();
}

QStringList ConfiguratorClampedText::linesFor(int width) const
{
    if (text_.isEmpty() || width <= 0)
        return {};
    // A layout pass asks for the height at a few widths, and every pass asks again: the text is
    // broken into lines once per width until it or its font changes.
    const QFont font = style_.font();
    for (const Wrapped &known : std::as_const(wrapped_)) {
        if (known.width == width && known.font == font)
            return known.lines;
    }
    QStringList lines = ui::clampedTextLines(text_, font, width, maxLines_, QTextOption::WordWrap);
    if (wrapped_.size() >= kWrappedWidths)
        wrapped_.removeFirst();
    wrapped_.append({width, font, lines});
    return lines;
}

int ConfiguratorClampedText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(style_.font());
    return qCeil(metrics.lineSpacing() * qMax<qsizetype>(1, linesFor(width).size()));
}

QSize ConfiguratorClampedText::sizeHint() const
{
    const QFontMetricsF metrics(style_.font());
    return QSize(qCeil(metrics.horizontalAdvance(text_)), qCeil(metrics.lineSpacing()));
}

void ConfiguratorClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_());
    painter.setFont(style_.font());
    const QFontMetricsF metrics(style_.font());
    qreal y = metrics.ascent();
    for (const QString &line : linesFor(width())) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace features::calculator
