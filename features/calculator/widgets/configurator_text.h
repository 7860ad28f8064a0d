#pragma once

#include "features/features_namespace.h"
#include "ui/theme/vyrel_text_style.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace features::calculator {

// A text standing on a card's plain part (inside its rounded corners and its border) paints the
// card's colour under itself and is opaque: a new text repaints the text alone, not the card, the
// page and the window behind it. Elsewhere the text is painted over what lies behind it.
class CardBackdrop {
public:
    // Before `widget` paints, in its paint event: whether it stands on a card's plain part now
    // (layouts move it and the card), and the card's colour under it when it does. A text that
    // stood on the card and no longer does is painted again with what lies behind it.
    void paint(QWidget *widget, QPainter &painter);

private:
    bool opaque_ = false;
};

// The width `text` takes with every digit written as the font's widest one: the width of any
// figure of the same shape. A figure's size hint follows this, so a new value of the same shape
// (a press of a counter) leaves the layouts above it as they were and only repaints it.
qreal figureShapeWidth(const QFont &font, const QString &text);

// One line of text shaped once for its font, then measured and drawn as often as needed: a card
// repainted around a changed figure does not shape its unchanged texts again.
//
// A figure and the units beside it are not shaped at all: their glyphs are placed one after the
// other from a table of the font's characters shaped once, alone and in every ordered pair (the
// glyph of each and its advance before each other one, kerning included), which gives the very
// glyphs and positions shaping the whole text gives. A character the table cannot place that way
// (one whose glyph changes with its neighbours, or that joins others) is left out, and texts with
// it are shaped whole, once per font: the few such texts a page shows are kept.
class ShapedLine {
public:
    // Shapes `text` unless it is the text and font already shaped.
    void set(const QString &text, const QFont &font);
    // Whether `text` in `font` is placed from the font's glyph table rather than shaped.
    static bool placedFromGlyphs(const QString &text, const QFont &font);
    const QString &text() const { return text_; }
    const QFont &font() const { return font_; }
    qreal width() const { return width_; }
    // Draws the line with its left end at `baselineLeft`, in the painter's pen.
    void draw(QPainter &painter, QPointF baselineLeft) const;

private:
    QString text_;
    QFont font_;
    QStaticText shaped_;
    // Set instead of `shaped_` for a figure.
    QGlyphRun figure_;
    qreal width_ = 0;
    qreal ascent_ = 0;
    bool set_ = false;
};

// One line of text painted in the theme's colour of the moment. Too long a text is either
// shrunk until it fits (figures, which must stay whole) or cut with an ellipsis.
class ConfiguratorLineText : public QWidget {
    Q_OBJECT

public:
    enum class Overflow { shrink, elide };

    ConfiguratorLineText(VyrelTextStyle style, std::function<QColor()> color, Qt::Alignment alignment,
                         Overflow overflow, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // The width of the text itself, at most its size hint's.
    qreal naturalWidth() const;

    // As wide as the widest figure of the text's shape, so it does not move with the digits.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VyrelTextStyle style_;
    // The style's font, the text's natural width and its shape's width, measured once per text:
    // layouts ask for the size hint many times per pass, and a measure shapes the whole text again.
    QFont font_;
    qreal shape_ = 0;
    qreal fontHeight_ = 0;
    int lineHeight_ = 0;
    // Shaped when first measured or painted, then drawn from its shape until the text changes.
    mutable ShapedLine shaped_;
    CardBackdrop backdrop_;
    std::function<QColor()> color_;
    Qt::Alignment alignment_;
    Overflow overflow_;
    QString text_;
};

// Wrapped text of at most `maxLines` lines, the last one cut with an ellipsis when needed.
//
// A new text asks the layouts above for a new pass only when what they read of it changes: the
// width of its shape (see `figureShapeWidth`) or its height at the width it has. Its heights at
// other widths are asked for again when it is next given another width.
class ConfiguratorClampedText : public QWidget {
    Q_OBJECT

public:
    ConfiguratorClampedText(VyrelTextStyle style, std::function<QColor()> color, int maxLines,
                            QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // A new font (a change of form or of the theme's sizes), laid out again.
    void setStyle(const VyrelTextStyle &style);
    const VyrelTextStyle &style() const { return style_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList linesFor(int width) const;
    // The whole text on one line, shaped once per text and font.
    const ShapedLine &whole() const;

    struct Wrapped {
        int width;
        QFont font;
        QStringList lines;
    };
    static constexpr qsizetype kWrappedWidths = 4;

    VyrelTextStyle style_;
    QFont font_;
    qreal shape_ = 0;
    std::function<QColor()> color_;
    int maxLines_;
    QString text_;
    mutable ShapedLine whole_;
    mutable QList<Wrapped> wrapped_;
    CardBackdrop backdrop_;
    // A text was taken without a new layout pass: the heights the layouts keep for other widths
    // may be old.
    bool otherWidthsStale_ = false;
};

} // namespace features::calculator
