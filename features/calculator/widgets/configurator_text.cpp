#include "features/calculator/widgets/configurator_text.h"

#include "common/dashboard/dashboard_list_card.h"
#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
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

// The characters a font's table starts with: digits, the marks between them and the spaces
// around units, in every language the page speaks. The letters of the units and words beside the
// figures join as the texts bring them.
constexpr char16_t kFigureCharacters[] = u"0123456789.,%+-\u2212 \u00A0\u202F()";
// Past this many characters a font's table stops growing (the pairs shaped grow as its square):
// texts with other characters are shaped whole.
constexpr qsizetype kMaxTableCharacters = 72;

// A font's characters shaped once, alone and in every ordered pair: the glyph of each, and how far
// it moves the pen before each other one (fonts kern: "07" is narrower than "00") and at the end of
// a text. A text of these characters is then placed glyph by glyph, with the very glyphs and
// positions shaping it whole gives.
// The entry of `font` in a short list kept with the most recently used first; `make` makes a
// missing one. A page uses a handful of fonts, so a walk of the list beats hashing a QFont.
template <typename Entry, typename Make>
Entry &recentForFont(QList<Entry> &entries, const QFont &font, const Make &make)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < entries.size() && found < 0; ++i) {
        if (entries.at(i).font == font)
            found = i;
    }
    if (found < 0) {
        constexpr qsizetype kMaxFonts = 32;
        if (entries.size() >= kMaxFonts)
            entries.removeLast();
        entries.prepend(make());
    } else if (found > 0) {
        entries.move(found, 0);
    }
    return entries.first();
}

struct FontKey {
    QFont font;
    QString key;
};

struct GlyphTable {
    QFont font;
    QString characters;
    // Characters that change their glyph by their neighbours (a colon raised between digits), or
    // join others, or move beyond the pair side by side: texts with them are shaped whole.
    QString excluded;
    QRawFont raw;
    QHash<char16_t, qsizetype> index;
    QList<quint32> glyphs;
    // advances[first * (count + 1) + second]; the last column is the advance at the end.
    QList<qreal> advances;

    qreal advance(qsizetype first, qsizetype next) const { return advances.at(first * (glyphs.size() + 1) + next); }
};

// The glyph runs of `text` laid out on one line, and the line's natural width.
std::pair<QList<QGlyphRun>, qreal> shapeLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    return {line.glyphRuns(), line.naturalTextWidth()};
}

// Shapes `characters` alone and in pairs into `table`. False when they cannot be placed pair by
// pair; the characters whose glyph changes with its neighbours are added to `changing`.
bool shapeGlyphTable(GlyphTable &table, const QString &characters, QString &changing)
{
    const qsizetype count = characters.size();
    constexpr qreal kUnknown = -1e9;
    QList<qreal> advances(count * (count + 1), kUnknown);
    QList<quint32> glyphs(count, 0);
    std::optional<QRawFont> raw;
    // Each character alone: its glyph and its advance at the end of a text.
    for (qsizetype c = 0; c < count; ++c) {
        const auto [runs, width] = shapeLine(characters.at(c), table.font);
        if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
            return false;
        glyphs[c] = runs.first().glyphIndexes().first();
        advances[c * (count + 1) + count] = width;
    }
    // Every ordered pair side by side, each after every other pair: a glyph that moves with more
    // than the character after it shows.
    QString pairs;
    pairs.reserve(2 * count * count);
    for (const QChar first : characters) {
        for (const QChar second : characters) {
            pairs.append(first);
            pairs.append(second);
        }
    }
    const auto [runs, width] = shapeLine(pairs, table.font);
    if (runs.size() != 1)
        return false;
    const QList<quint32> indexes = runs.first().glyphIndexes();
    const QList<QPointF> positions = runs.first().positions();
    if (indexes.size() != pairs.size() || positions.size() != pairs.size())
        return false;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (indexes.at(i) != glyphs.at(characters.indexOf(pairs.at(i))) && !changing.contains(pairs.at(i)))
            changing.append(pairs.at(i));
    }
    if (!changing.isEmpty())
        return false;
    for (qsizetype i = 0; i + 1 < pairs.size(); ++i) {
        const qsizetype c = characters.indexOf(pairs.at(i));
        const qsizetype next = characters.indexOf(pairs.at(i + 1));
        const qreal advance = positions.at(i + 1).x() - positions.at(i).x();
        qreal &known = advances[c * (count + 1) + next];
        if ((known != kUnknown && known != advance) || positions.at(i).y() != positions.first().y())
            return false;
        known = advance;
    }
    // The last pair's end must be what its last character shaped alone gives.
    const qsizetype last = characters.indexOf(pairs.back());
    if (width - positions.back().x() != advances.at(last * (count + 1) + count))
        return false;
    table.characters = characters;
    table.index.clear();
    for (qsizetype c = 0; c < count; ++c)
        table.index.insert(characters.at(c).unicode(), c);
    table.glyphs = glyphs;
    table.advances = advances;
    table.raw = runs.first().rawFont();
    return true;
}

// Adds `added` to the table's characters; those it cannot place pair by pair are excluded and the
// table keeps the characters it had.
void growGlyphTable(GlyphTable &table, const QString &added)
{
    QString characters = table.characters + added;
    QString changing;
    if (shapeGlyphTable(table, characters, changing))
        return;
    // Once more without the characters that change by their neighbours.
    if (!changing.isEmpty()) {
        for (const QChar character : std::as_const(changing))
            characters.remove(character);
        table.excluded += changing;
        changing.clear();
        if (shapeGlyphTable(table, characters, changing))
            return;
    }
    for (const QChar character : added) {
        if (!table.excluded.contains(character) && !table.characters.contains(character))
            table.excluded.append(character);
    }
}

// The table of `font`, grown by the characters of `text` it lacks; a page uses a handful of fonts.
const GlyphTable &glyphTableFor(const QFont &font, const QString &text)
{
    static QList<GlyphTable> tables;
    GlyphTable &table = recentForFont(tables, font, [&] {
        GlyphTable made{font, {}, {}, {}, {}, {}, {}};
        growGlyphTable(made, QString::fromUtf16(kFigureCharacters, qsizetype(std::size(kFigureCharacters)) - 1));
        return made;
    });
    QString added;
    for (const QChar character : text) {
        if (!table.index.contains(character.unicode()) && !table.excluded.contains(character)
            && !added.contains(character))
            added.append(character);
    }
    if (!added.isEmpty() && table.characters.size() + added.size() <= kMaxTableCharacters)
        growGlyphTable(table, added);
    return table;
}

// A text the glyph table cannot place, shaped whole once per font and kept: a counter's summary
// and the tank's dimensions go back and forth between the same few texts as the counters move,
// and each shaping of them runs the font's whole set of contextual rules again.
struct ShapedTexts {
    QFont font;
    QHash<QString, QStaticText> texts;
};

QStaticText shapedWhole(const QString &text, const QFont &font)
{
    static QList<ShapedTexts> fonts;
    ShapedTexts &entry = recentForFont(fonts, font, [&] { return ShapedTexts{font, {}}; });
    if (const auto known = entry.texts.constFind(text); known != entry.texts.constEnd())
        return *known;
    // Bounded: a long session shows many texts (every size, every language).
    constexpr qsizetype kMaxTexts = 64;
    if (entry.texts.size() >= kMaxTexts)
        entry.texts.clear();
    QStaticText shaped(text);
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(QTransform(), font);
    entry.texts.insert(text, shaped);
    return shaped;
}

bool tableCovers(const QString &text, const GlyphTable &table)
{
    if (text.isEmpty() || !table.raw.isValid())
        return false;
    for (const QChar character : text) {
        if (!table.index.contains(character.unicode()))
            return false;
    }
    return true;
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
    // A press sets figures in a handful of fonts, one after the other: each font's key (written
    // out whole by QFont) is built once, not again at every change of font.
    static QList<FontKey> keys;
    const QString fontKey = recentForFont(keys, font, [&] { return FontKey{font, font.key()}; }).key;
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

bool ShapedLine::placedFromGlyphs(const QString &text, const QFont &font)
{
    return tableCovers(text, glyphTableFor(font, text));
}

void ShapedLine::set(const QString &text, const QFont &font)
{
    if (set_ && text == text_ && font == font_)
        return;
    set_ = true;
    text_ = text;
    font_ = font;
    ascent_ = QFontMetricsF(font).ascent();
    const GlyphTable &figures = glyphTableFor(font, text);
    if (tableCovers(text, figures)) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(text.size());
        positions.reserve(text.size());
        const qsizetype end = figures.glyphs.size();
        qreal x = 0;
        qsizetype current = figures.index.value(text.front().unicode());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype next = i + 1 < text.size() ? figures.index.value(text.at(i + 1).unicode()) : end;
            indexes.append(figures.glyphs.at(current));
            positions.append(QPointF(x, 0));
            x += figures.advance(current, next);
            current = next;
        }
        figure_ = QGlyphRun();
        figure_.setRawFont(figures.raw);
        figure_.setGlyphIndexes(indexes);
        figure_.setPositions(positions);
        shaped_ = QStaticText();
        width_ = x;
        return;
    }
    figure_ = QGlyphRun();
    shaped_ = shapedWhole(text, font);
    width_ = shaped_.size().width();
}

void ShapedLine::draw(QPainter &painter, QPointF baselineLeft) const
{
    painter.setFont(font_);
    if (!figure_.isEmpty()) {
        painter.drawGlyphRun(baselineLeft, figure_);
        return;
    }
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
