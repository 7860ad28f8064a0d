#include "features/calculator/widgets/configurator_text.h"

#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace features::calculator {

namespace {

// The fonts' widest digits and the widths of the shapes measured, shared by every figure: the
// page shows the same few shapes over and over.
struct ShapeWidths {
    QHash<QString, QChar> widestDigit;
    QHash<QString, qreal> widths;
};

ShapeWidths &shapeWidths()
{
    static ShapeWidths cache;
    return cache;
}

QChar widestDigitOf(const QFont &font, const QString &fontKey)
{
    ShapeWidths &cache = shapeWidths();
    if (const auto known = cache.widestDigit.constFind(fontKey); known != cache.widestDigit.constEnd())
        return *known;
    const QFontMetricsF metrics(font);
    QChar widest(u'0');
    qreal widestAdvance = -1;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        const qreal advance = metrics.horizontalAdvance(QChar(digit));
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = QChar(digit);
        }
    }
    cache.widestDigit.insert(fontKey, widest);
    return widest;
}

// The hints a layout reads of `widget`, within its own minimum and maximum: a figure of fixed
// width changes nothing for its layout whatever its text's width.
QSize bounded(const QWidget *widget, QSize hint)
{
    return hint.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

} // namespace

qreal figureShapeWidth(const QFont &font, const QString &text)
{
    // The figures of a widget share its font: its key is built again only for another font.
    static QFont lastFont;
    static QString lastKey;
    if (lastKey.isEmpty() || !(font == lastFont)) {
        lastFont = font;
        lastKey = font.key();
    }
    const QString &fontKey = lastKey;
    const QChar widest = widestDigitOf(font, fontKey);
    QString shape = text;
    for (QChar &character : shape) {
        if (character.isDigit())
            character = widest;
    }
    ShapeWidths &cache = shapeWidths();
    const QString key = fontKey + QChar(u'\n') + shape;
    if (const auto known = cache.widths.constFind(key); known != cache.widths.constEnd())
        return *known;
    // Bounded: a long session writes many shapes (every language, every form).
    constexpr qsizetype kMaxShapes = 512;
    if (cache.widths.size() >= kMaxShapes)
        cache.widths.clear();
    const qreal width = QFontMetricsF(font).horizontalAdvance(shape);
    cache.widths.insert(key, width);
    return width;
}

void ShapedLine::set(const QString &text, const QFont &font)
{
    if (set_ && text == text_ && font == font_)
        return;
    set_ = true;
    text_ = text;
    font_ = font;
    shaped_ = QStaticText(text);
    shaped_.setTextFormat(Qt::PlainText);
    shaped_.prepare(QTransform(), font);
    width_ = shaped_.size().width();
    ascent_ = QFontMetricsF(font).ascent();
}

void ShapedLine::draw(QPainter &painter, QPointF baselineLeft) const
{
    painter.setFont(font_);
    painter.drawStaticText(baselineLeft - QPointF(0, ascent_), shaped_);
}

ConfiguratorLineText::ConfiguratorLineText(VyrelTextStyle style, std::function<QColor()> color,
                                           Qt::Alignment alignment, Overflow overflow, QWidget *parent)
    : QWidget(parent)
    , style_(std::move(style))
    , font_(style_.font())
    , fontHeight_(QFontMetricsF(font_).height())
    , lineHeight_(qCeil(fontHeight_))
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
    const QSize hintBefore = bounded(this, sizeHint());
    text_ = text;
    shape_ = figureShapeWidth(font_, text_);
    // A figure of the same shape leaves every layout above it as it was: only the paint changes.
    if (bounded(this, sizeHint()) != hintBefore)
        updateGeometry();
    update();
}

qreal ConfiguratorLineText::naturalWidth() const
{
    shaped_.set(text_, font_);
    return shaped_.width();
}

QSize ConfiguratorLineText::sizeHint() const
{
    return QSize(qCeil(shape_), lineHeight_);
}

QSize ConfiguratorLineText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void ConfiguratorLineText::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty() || width() <= 0)
        return;
    shaped_.set(text_, font_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_());
    const qreal natural = shaped_.width();
    if (natural <= width()) {
        // Where a single line drawn into the rect with this alignment would stand.
        qreal x = 0;
        if (alignment_ & Qt::AlignRight)
            x = width() - natural;
        else if (alignment_ & Qt::AlignHCenter)
            x = (width() - natural) / 2;
        const qreal top = (height() - fontHeight_) / 2;
        shaped_.draw(painter, QPointF(x, top + QFontMetricsF(font_).ascent()));
        return;
    }
    QFont font = font_;
    QString shown = text_;
    if (overflow_ == Overflow::shrink) {
        // Scaled down, never up, so the whole figure stays readable.
        font.setPixelSize(qMax(1, int(std::floor(font.pixelSize() * width() / natural))));
    } else {
        shown = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width());
    }
    painter.setFont(font);
    painter.drawText(rect(), int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

ConfiguratorClampedText::ConfiguratorClampedText(VyrelTextStyle style, std::function<QColor()> color,
                                                 int maxLines, QWidget *parent)
    : QWidget(parent)
    , style_(std::move(style))
    , font_(style_.font())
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
    // Before it is placed, or when its shape or its height where it stands changes, the layouts
    // above read it again; otherwise only its paint changes.
    const bool placed = isVisible() && width() > 0;
    const QSize hintBefore = sizeHint();
    const int heightBefore = placed ? heightForWidth(width()) : -1;
    text_ = text;
    wrapped_.clear();
    shape_ = figureShapeWidth(font_, text_);
    if (!placed || sizeHint() != hintBefore || heightForWidth(width()) != heightBefore) {
        otherWidthsStale_ = false;
        updateGeometry();
    } else {
        otherWidthsStale_ = true;
    }
    update();
}

void ConfiguratorClampedText::setStyle(const VyrelTextStyle &style)
{
    style_ = style;
    const QFont font = style_.font();
    if (font == font_)
        return;
    font_ = font;
    wrapped_.clear();
    shape_ = figureShapeWidth(font_, text_);
    otherWidthsStale_ = false;
    updateGeometry();
    update();
}

void ConfiguratorClampedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layouts may have kept heights at this width measured for an earlier text.
    if (otherWidthsStale_ && event->size().width() != event->oldSize().width()) {
        otherWidthsStale_ = false;
        updateGeometry();
    }
}

const ShapedLine &ConfiguratorClampedText::whole() const
{
    whole_.set(text_, font_);
    return whole_;
}

QStringList ConfiguratorClampedText::linesFor(int width) const
{
    if (text_.isEmpty() || width <= 0)
        return {};
    // Most figures fit on one line: no breaking into lines, and the paint draws the shaped text.
    if (whole().width() <= width && !text_.contains(QLatin1Char('\n')))
        return {text_};
    // A layout pass asks for the height at a few widths, and every pass asks again: the text is
    // broken into lines once per width until it or its font changes.
    for (const Wrapped &known : std::as_const(wrapped_)) {
        if (known.width == width && known.font == font_)
            return known.lines;
    }
    QStringList lines = ui::clampedTextLines(text_, font_, width, maxLines_, QTextOption::WordWrap);
    if (wrapped_.size() >= kWrappedWidths)
        wrapped_.removeFirst();
    wrapped_.append({width, font_, lines});
    return lines;
}

int ConfiguratorClampedText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font_);
    return qCeil(metrics.lineSpacing() * qMax<qsizetype>(1, linesFor(width).size()));
}

QSize ConfiguratorClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return QSize(qCeil(shape_), qCeil(metrics.lineSpacing()));
}

void ConfiguratorClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_());
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    qreal y = metrics.ascent();
    const QStringList lines = linesFor(width());
    if (lines.size() == 1 && lines.first() == text_) {
        whole().draw(painter, QPointF(0, y));
        return;
    }
    for (const QString &line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace features::calculator
