/*
 * Wraps, measures and paints styled text, and draws the boxes, rules, rows and framed tables
 * around it. Text passes from runs to tokens to lines in wrap, and paragraph draws those lines and
 * returns their height. The measuring flag lets the same calls run without drawing: row and
 * framedTable measure their content first and paint it second, so content callbacks must behave
 * alike in both passes. Widths and metrics are cached per font for the painter's device, so the
 * painter has to be active before anything is measured.
 */
#include "features/offers/services/parts/pdf_layout.h"
#include "features/features_namespace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace features::offers {

namespace {

const QString kEllipsis = QStringLiteral("…");

// run is an index into the list of runs, so a token keeps its style after the text has been split.
struct Token {
    QString text;
    int run = 0;
    enum Kind { Word, Space, Break } kind = Word;
};

// Splits the runs into words, single blanks and forced breaks. "No: " followed by "A 12" gives
// No:, blank, A, blank, 12.
QList<Token> tokenize(const QList<PdfTextRun> &runs)
{
    QList<Token> tokens;
    for (int r = 0; r < runs.size(); ++r) {
        const QString &text = runs[r].text;
        QString word;
        // Also called at the end of each run, so a word never spans two runs. Two runs that touch
        // without a blank become two words, and a line may break between them.
        auto flush = [&] {
            if (!word.isEmpty())
                tokens.append({word, r, Token::Word});
            word.clear();
        };
        for (const QChar c : text) {
            if (c == QLatin1Char('\n')) {
                flush();
                tokens.append({QString(), r, Token::Break});
            } else if (c.isSpace()) {
                flush();
                // Consecutive whitespace collapses to one blank, even across runs, and that blank
                // keeps the run in which it began.
                if (tokens.isEmpty() || tokens.last().kind != Token::Space)
                    tokens.append({QStringLiteral(" "), r, Token::Space});
            } else {
                word += c;
            }
        }
        flush();
    }
    return tokens;
}

// Appends `text` in run `run` to the line, merging with the last segment of the same run.
void append(PdfLayout::Line &line, const QList<PdfTextRun> &runs, int run, const QString &text, qreal width)
{
    // Equal styles are enough to merge, even from different runs, so a line in one style is drawn
    // as one string instead of word by word.
    if (!line.runs.isEmpty() && line.runs.last().style.font == runs[run].style.font
        && line.runs.last().style.color == runs[run].style.color
        && line.runs.last().style.oblique == runs[run].style.oblique)
        line.runs.last().text += text;
    else
        line.runs.append({text, runs[run].style});
    line.width += width;
}

} // namespace

PdfLayout::PdfLayout(QPainter *painter) : painter_(painter) {}

// Shares out what remains after the gaps; the gaps are not part of the returned widths. A total of
// 100 with ratios 1 and 2 and a gap of 10 gives 30 and 60. Ratios that add up to zero give zero
// widths.
QList<qreal> PdfLayout::ratioWidths(qreal total, const QList<qreal> &ratios, qreal gap)
{
    const qreal sum = std::accumulate(ratios.begin(), ratios.end(), 0.0);
    const qreal free = std::max<qreal>(0, total - gap * std::max<qsizetype>(0, ratios.size() - 1));
    QList<qreal> widths;
    for (const qreal r : ratios)
        widths.append(sum > 0 ? free * r / sum : 0);
    return widths;
}

PdfLayout::FontCache &PdfLayout::cacheFor(const QFont &font) const
{
    for (const auto &cache : fonts_) {
        if (cache->font == font)
            return *cache;
    }
    // Each cache sits behind its own pointer, so references handed out earlier stay valid when
    // fonts_ grows. The metrics are taken for the painter's device so that they match what is
    // drawn on it.
    fonts_.push_back(std::make_unique<FontCache>(FontCache{font, QFontMetricsF(font, painter_->device()), {}}));
    return *fonts_.back();
}

qreal PdfLayout::lineHeight(const QFont &font) const
{
    return cacheFor(font).metrics.height();
}

qreal PdfLayout::textWidth(const QString &text, const QFont &font) const
{
    FontCache &cache = cacheFor(font);
    // Wrapping, cutting and fitting measure the same strings repeatedly, so each text is measured
    // once per font.
    const auto found = cache.widths.constFind(text);
    if (found != cache.widths.constEnd())
        return *found;
    const qreal width = cache.metrics.horizontalAdvance(text);
    cache.widths.insert(text, width);
    return width;
}

// Fills each line with as many words as fit. A maxLines of 0 or less means no limit; a positive
// limit that drops words ends the last line with an ellipsis. No runs give no lines, but an empty
// text still gives one empty line with its font's height.
QList<PdfLayout::Line> PdfLayout::wrap(const QList<PdfTextRun> &runs, qreal width, int maxLines) const
{
    QList<Line> lines;
    if (runs.isEmpty())
        return lines;
    const QList<Token> tokens = tokenize(runs);
    Line current;
    // A blank is held back until a word follows on the same line, so lines neither start nor end
    // with one and a trailing blank takes no width.
    bool pendingSpace = false;
    int pendingSpaceRun = 0;
    bool cut = false; // stopped at the line limit with words left over

    auto wordsFrom = [&](int index) {
        for (int k = index; k < tokens.size(); ++k) {
            if (tokens[k].kind == Token::Word)
                return true;
        }
        return false;
    };
    // Closes the current line; false when the line limit is reached.
    auto finish = [&]() -> bool {
        lines.append(current);
        current = Line{};
        pendingSpace = false;
        return !(maxLines > 0 && lines.size() >= maxLines);
    };

    for (int i = 0; i < tokens.size() && !cut; ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Break) {
            // Reaching the limit at a forced break counts as a cut only when words follow: with
            // one line allowed, "A\n" stays "A" while "A\nB" becomes "A…".
            if (!finish())
                cut = wordsFrom(i + 1);
            if (maxLines > 0 && lines.size() >= maxLines)
                break;
            continue;
        }
        if (t.kind == Token::Space) {
            if (!current.runs.isEmpty()) {
                pendingSpace = true;
                pendingSpaceRun = t.run;
            }
            continue;
        }
        const QFont &font = runs[t.run].style.font;
        const qreal wordWidth = textWidth(t.text, font);
        const qreal spaceWidth =
            pendingSpace ? textWidth(QStringLiteral(" "), runs[pendingSpaceRun].style.font) : 0;
        // The 0.01 absorbs rounding, so a column sized exactly to its text does not wrap. With a
        // width of 50, a line of 30, a blank of 3 and a word of 18 make 51, and the word moves
        // down.
        if (!current.runs.isEmpty() && current.width + spaceWidth + wordWidth > width + 0.01) {
            if (!finish()) {
                cut = true;
                break;
            }
            // The same token is taken again with an empty line, where this branch cannot apply, so
            // the loop moves on.
            --i; // the word starts the next line
            continue;
        }
        if (pendingSpace)
            append(current, runs, pendingSpaceRun, QStringLiteral(" "), spaceWidth);
        pendingSpace = false;
        // A word that follows others has already been found to fit; only one at the start of a
        // line can still be too wide.
        if (wordWidth <= width + 0.01 || !current.runs.isEmpty()) {
            append(current, runs, t.run, t.text, wordWidth);
            continue;
        }
        // A word wider than the line is broken between characters.
        QString rest = t.text;
        while (!rest.isEmpty()) {
            // At least one character goes on each line, even when it is wider than the line, so
            // the loop ends for any width.
            int n = 1;
            while (n < rest.size() && textWidth(rest.left(n + 1), font) <= width)
                ++n;
            append(current, runs, t.run, rest.left(n), textWidth(rest.left(n), font));
            rest = rest.mid(n);
            if (rest.isEmpty())
                break;
            // Each full piece closes its line. The last piece stays open, and the words after it
            // continue on the same line.
            if (!finish()) {
                cut = true;
                break;
            }
        }
    }
    // Adds the line still open at the end, and one empty line when the text had no words or
    // breaks.
    if (!cut && (!current.runs.isEmpty() || lines.isEmpty())
        && !(maxLines > 0 && lines.size() >= maxLines))
        lines.append(current);

    if (cut && !lines.isEmpty()) {
        Line &last = lines.last();
        if (last.runs.isEmpty())
            last.runs.append({QString(), runs.first().style});
        auto lastWidth = [&] {
            qreal w = 0;
            for (const PdfTextRun &r : last.runs)
                w += textWidth(r.text, r.style.font);
            return w;
        };
        // The ellipsis takes the style of the last run, and characters just before it are removed
        // until the line fits: "Storage tank…" becomes "Storage tan…" and so on.
        last.runs.last().text += kEllipsis;
        while (lastWidth() > width) {
            QString &tail = last.runs.last().text;
            // Nothing but the ellipsis is left in this run, so it moves to the run before. In the
            // only run it stays, even if too wide, which ends the loop.
            if (tail.size() <= kEllipsis.size()) {
                if (last.runs.size() == 1)
                    break;
                last.runs.removeLast();
                last.runs.last().text += kEllipsis;
                continue;
            }
            tail.remove(tail.size() - kEllipsis.size() - 1, 1);
        }
        // Removes blanks left in front of the ellipsis, so "Storage …" becomes "Storage…".
        QString &tail = last.runs.last().text;
        while (tail.size() > kEllipsis.size() && tail.at(tail.size() - kEllipsis.size() - 1).isSpace())
            tail.remove(tail.size() - kEllipsis.size() - 1, 1);
    }

    // Measured afresh because merged words and the ellipsis changed the strings, and alignment
    // relies on the final width. With mixed fonts, the largest ascent gives the line a common
    // baseline.
    for (Line &line : lines) {
        line.width = 0;
        line.ascent = 0;
        line.height = 0;
        // A line without text borrows the first run's font, so a blank line between paragraphs
        // keeps its height.
        const QList<PdfTextRun> measured =
            line.runs.isEmpty() ? QList<PdfTextRun>{runs.first()} : line.runs;
        for (const PdfTextRun &r : measured) {
            const QFontMetricsF &fm = cacheFor(r.style.font).metrics;
            line.ascent = std::max(line.ascent, fm.ascent());
            line.height = std::max(line.height, fm.height());
        }
        for (const PdfTextRun &r : line.runs)
            line.width += textWidth(r.text, r.style.font);
    }
    return lines;
}

namespace {

// Compiled once: a fitted text splits into words on every step of its fitting.
const QRegularExpression &pdfWordSeparators()
{
    static const QRegularExpression expression(QStringLiteral("\\s+"));
    return expression;
}

} // namespace

// Shrinks the font until the widest word, or the whole text on one line, fits the width. The style
// comes back unchanged when it already fits, when there is nothing to measure or when the width is
// not positive.
PdfTextStyle PdfLayout::fitted(const QString &text, const PdfTextStyle &style, qreal width, bool wholeText) const
{
    qreal widest = 0;
    if (wholeText) {
        widest = textWidth(text, style.font);
    } else {
        for (const QString &word : text.split(pdfWordSeparators(), Qt::SkipEmptyParts))
            widest = std::max(widest, textWidth(word, style.font));
    }
    if (widest <= width + 0.01 || widest <= 0 || width <= 0)
        return style;
    PdfTextStyle smaller = style;
    // The font has to be sized in points for this to work. At 10 pt, a widest word of 60 in a
    // width of 45 gives 7.35, floored to 7.3.
    const qreal size = style.font.pointSizeF();
    // A little under the exact ratio: glyph advances do not scale exactly with the size.
    qreal fittedSize = std::floor(size * width / widest * 0.98 * 10) / 10;
    smaller.font.setPointSizeF(std::max<qreal>(fittedSize, 1));
    // Checks the estimate against real widths and lowers it by a tenth of a point at a time. It
    // stops at about 1 pt, where a very long text can still be wider than its space.
    while (fittedSize > 1 && [&] {
        if (wholeText)
            return textWidth(text, smaller.font) > width + 0.01;
        for (const QString &word : text.split(pdfWordSeparators(), Qt::SkipEmptyParts)) {
            if (textWidth(word, smaller.font) > width + 0.01)
                return true;
        }
        return false;
    }()) {
        fittedSize -= 0.1;
        smaller.font.setPointSizeF(fittedSize);
    }
    return smaller;
}

// Returns the same height whether measuring or painting, which the two-pass callers depend on.
qreal PdfLayout::paragraph(const QList<PdfTextRun> &runs, QPointF topLeft, qreal width,
                           Qt::Alignment alignment, int maxLines)
{
    const QList<Line> lines = wrap(runs, width, maxLines);
    qreal y = topLeft.y();
    for (const Line &line : lines) {
        if (!measuring_) {
            qreal x = topLeft.x();
            // Each line is shifted by its own unused width; any alignment other than right or
            // horizontal centre starts at the left edge.
            if (alignment & Qt::AlignRight)
                x += width - line.width;
            else if (alignment & Qt::AlignHCenter)
                x += (width - line.width) / 2;
            for (const PdfTextRun &r : line.runs) {
                if (r.text.isEmpty())
                    continue;
                painter_->setFont(r.style.font);
                painter_->setPen(r.style.color);
                // The painter places text by its baseline, so the line's ascent is added to its
                // top edge.
                const QPointF baseline(x, y + line.ascent);
                if (r.style.oblique) {
                    painter_->save();
                    painter_->translate(baseline);
                    // Slants the text without needing an italic font. y grows downwards, so a
                    // point 10 above the baseline moves 2 to the right while the baseline stays in
                    // place.
                    painter_->shear(-0.2, 0);
                    painter_->drawText(QPointF(0, 0), r.text);
                    painter_->restore();
                } else {
                    painter_->drawText(baseline, r.text);
                }
                x += textWidth(r.text, r.style.font);
            }
        }
        y += line.height;
    }
    return y - topLeft.y();
}

qreal PdfLayout::text(const QString &text, const PdfTextStyle &style, QPointF topLeft, qreal width,
                      Qt::Alignment alignment, int maxLines)
{
    return paragraph({PdfTextRun{text, style}}, topLeft, width, alignment, maxLines);
}

int PdfLayout::linesThatFit(const QList<PdfTextRun> &runs, qreal width, qreal height) const
{
    const QList<Line> lines = wrap(runs, width);
    qreal used = 0;
    int count = 0;
    for (const Line &line : lines) {
        if (used + line.height > height + 0.01)
            break;
        used += line.height;
        ++count;
    }
    return count;
}

void PdfLayout::box(const QRectF &rect, const QColor &fill, const QColor &border, qreal radius) const
{
    if (measuring_)
        return;
    painter_->save();
    // A 1 pt pen is centred on its path, so moving the path in by half a point keeps the whole
    // border inside the rectangle. An invalid colour means no border or no fill.
    const QRectF inner = border.isValid() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    painter_->setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    painter_->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    if (radius > 0)
        painter_->drawRoundedRect(inner, radius, radius);
    else
        painter_->drawRect(inner);
    painter_->restore();
}

void PdfLayout::fill(const QRectF &rect, const QColor &color) const
{
    if (!measuring_)
        painter_->fillRect(rect, color);
}

void PdfLayout::horizontalLine(qreal x1, qreal x2, qreal y, const QColor &color, qreal width) const
{
    // Drawn as a filled strip centred on y, so the thickness is exact and the painter's pen is
    // left alone.
    if (!measuring_)
        painter_->fillRect(QRectF(x1, y - width / 2, x2 - x1, width), color);
}

void PdfLayout::verticalLine(qreal x, qreal y1, qreal y2, const QColor &color, qreal width) const
{
    if (!measuring_)
        painter_->fillRect(QRectF(x - width / 2, y1, width, y2 - y1), color);
}

void PdfLayout::columnLines(qreal left, const QList<qreal> &widths, qreal top, qreal bottom, const QColor &color) const
{
    qreal x = left;
    // Lines go between columns only, not at the outer edges: three widths give two lines. The
    // columns are taken to touch, without gaps.
    for (int i = 0; i + 1 < widths.size(); ++i) {
        x += widths[i];
        verticalLine(x, top, bottom, color);
    }
}

// Runs paintRows once to learn the height and again to paint, so the callback must begin from its
// own starting position on each call.
qreal PdfLayout::framedTable(QPointF topLeft, qreal width, const QColor &border, const std::function<qreal()> &paintRows)
{
    const qreal height = measure(paintRows);
    if (measuring_)
        return height;
    const QRectF frame(topLeft, QSizeF(width, height));
    painter_->save();
    QPainterPath clip;
    // Clipping to the frame's rounded shape stops row fills from showing outside its corners.
    clip.addRoundedRect(frame, 3, 3);
    painter_->setClipPath(clip);
    paintRows();
    painter_->restore();
    // Drawn after the clip is lifted and on top of the rows, so their fills cannot cover the
    // border.
    box(frame, QColor(), border, 3);
    return height;
}

qreal PdfLayout::row(QPointF topLeft, const QList<qreal> &widths, qreal gap, const QList<Cell> &cells,
                     bool equalHeight)
{
    QList<qreal> heights;
    qreal x = topLeft.x();
    for (int i = 0; i < cells.size(); ++i) {
        // The height is still unknown here and passed as zero, so a cell must work out its own
        // height from its content.
        const QRectF area(x, topLeft.y(), widths.value(i), 0);
        heights.append(measure([&] { return cells[i](*this, area); }));
        x += widths.value(i) + gap;
    }
    const qreal height = heights.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end());
    // While an outer call is measuring, one pass over the cells is enough.
    if (measuring_)
        return height;
    x = topLeft.x();
    for (int i = 0; i < cells.size(); ++i) {
        // With equalHeight, heights of 40, 30 and 55 give every cell 55, so boxes end on one line;
        // otherwise each cell gets its own height back.
        const QRectF area(x, topLeft.y(), widths.value(i), equalHeight ? height : heights[i]);
        cells[i](*this, area);
        x += widths.value(i) + gap;
    }
    return height;
}

} // namespace features::offers
