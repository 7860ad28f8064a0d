#include "features/calculator/widgets/configurator_text.h"

#include "common/dashboard/dashboard_list_card.h"
#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>
#include <optional>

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

// The colour of the card `widget` stands on where that card is only its colour, or nothing.
std::optional<QColor> plainCardColorUnder(const QWidget *widget)
{
    const common::DashboardListCard *card = nullptr;
    for (const QWidget *ancestor = widget->parentWidget(); ancestor && !card; ancestor = ancestor->parentWidget()) {
        card = qobject_cast<const common::DashboardListCard *>(ancestor);
        if (ancestor->isWindow())
            break;
    }
    if (!card)
        return std::nullopt;
    const ui::BoxDecoration look = card->decoration();
    if (look.color.alpha() != 255)
        return std::nullopt;
    const QRectF box(card->rect());
    const QRectF text(QRectF(widget->rect()).translated(widget->mapTo(card, QPoint(0, 0))));
    // Clear of the border and of the pixels the edge's antialiasing touches.
    const qreal edge = (look.hasBorder() ? look.borderWidth : 0) + 1;
    if (!box.adjusted(edge, edge, -edge, -edge).contains(text))
        return std::nullopt;
    // Within a corner's square, the text's corner there must lie inside the rounded outline.
    const qreal r = look.radius;
    const qreal reach = r - edge - 0.5;
    const struct {
        QPointF point;
        QPointF centre;
        bool inSquare;
    } corners[] = {
        {text.topLeft(), box.topLeft() + QPointF(r, r), text.left() < box.left() + r && text.top() < box.top() + r},
        {text.topRight(), box.topRight() + QPointF(-r, r), text.right() > box.right() - r && text.top() < box.top() + r},
        {text.bottomLeft(), box.bottomLeft() + QPointF(r, -r),
         text.left() < box.left() + r && text.bottom() > box.bottom() - r},
        {text.bottomRight(), box.bottomRight() + QPointF(-r, -r),
         text.right() > box.right() - r && text.bottom() > box.bottom() - r},
    };
    for (const auto &corner : corners) {
        const QPointF away = corner.point - corner.centre;
        if (corner.inSquare && std::hypot(away.x(), away.y()) > reach)
            return std::nullopt;
    }
    return look.color;
}

} // namespace

void CardBackdrop::paint(QWidget *widget, QPainter &painter)
{
    const std::optional<QColor> color = plainCardColorUnder(widget);
    if (color)
        painter.fillRect(widget->rect(), *color);
    const bool wasOpaque = std::exchange(opaque_, color.has_value());
    widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    // What lies behind was not painted this time: paint it, and the text over it, again.
    if (wasOpaque && !opaque_)
        widget->update();
}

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
    QPainter painter(this);
    backdrop_.paint(this, painter);
    if (text_.isEmpty() || width() <= 0)
        return;
    shaped_.set(text_, font_);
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
    backdrop_.paint(this, painter);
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
