/*
 * Draws an icon as a filled or stroked glyph outline, either as a widget or through the static
 * paint, which other painting code can call directly. The setters only store a value and schedule
 * a repaint; paintEvent then hands the stored state to paint. That function makes sure the fonts
 * are loaded, looks the icon up in the glyph table, centres the text and restores the painter
 * afterwards.
 */
#include "ui/theme/app_duziva.h"
#include "ui/ui_namespace.h"

#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr qreal kDefaultIconSize = 24;

} // namespace

AppDuziva::AppDuziva(const AppIconData &icon, std::optional<qreal> size,
                     const QString &semanticsLabel, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , size_(size.value_or(kDefaultIconSize))
{
    setAccessibleName(semanticsLabel);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = qCeil(size_);
    setFixedSize(side, side);
}

void AppDuziva::setIcon(const AppIconData &icon)
{
    // An unchanged icon returns early, which saves a needless repaint.
    if (icon == icon_)
        return;
    icon_ = icon;
    update();
}

void AppDuziva::setColor(const QColor &color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

QSize AppDuziva::sizeHint() const
{
    return QSize(qCeil(size_), qCeil(size_));
}

void AppDuziva::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The palette is read at paint time, so a widget without its own colour follows later palette
    // changes.
    paint(p, rect(), icon_, size_, color_.isValid() ? color_ : palette().color(QPalette::WindowText));
}

void AppDuziva::paint(QPainter &painter, const QRectF &box, const AppIconData &icon, qreal size,
                      const QColor &color)
{
    // Must come before the QFont is used, or the icon family may not be registered yet and another
    // font would be substituted.
    AppFontLoader::ensureLoaded();
    const auto glyph = KorvalineVyrelIcons::fontGlyphFor(icon);
    // An icon the table does not know is drawn as the toolkit's standard icon: the same font,
    // addressed by its own code point.
    const KorvalineVyrelIcons::FontGlyph g = glyph.value_or(
        KorvalineVyrelIcons::FontGlyph{icon.codePoint, false});

    QFont font(KorvalineVyrelIcons::fontFamily());
    // Outlined glyphs are stroked on their edge; shrink them so the stroke stays in the box.
    const qreal pixelSize = g.outlined ? size * 0.92 : size;
    // Qt rejects pixel sizes of zero or less, hence the floor of 1. An outlined icon of size 24
    // gives 22.08, rounded to 22.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString text = QString::fromUcs4(&g.codePoint, 1);
    const QFontMetricsF fm(font);
    const qreal advance = fm.horizontalAdvance(text);
    // Text is placed by its baseline, not its top. With an ascent of 20 and a descent of 4 the
    // baseline lies 8 below the centre, leaving 12 above and 12 below.
    const QPointF baseline(box.center().x() - advance / 2,
                           box.center().y() + (fm.ascent() - fm.descent()) / 2);

    QPainterPath path;
    path.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (g.outlined) {
        // The pen grows with the icon but never gets thinner than 1.2: size 24 gives 2.04, while
        // size 12 would give 1.02 and is raised to 1.2.
        QPen pen(color, qMax<qreal>(1.2, size * 0.085));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        painter.fillPath(path, color);
    }
    painter.restore();
}

} // namespace ui
