#include "ui/theme/app_scroll_bar_style.h"
#include "ui/ui_namespace.h"

#include "ui/glass/app_view_insets.h"
#include "ui/theme/theme_constants.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ui {

AppScrollBarStyle::AppScrollBarStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void AppScrollBarStyle::install()
{
    if (!qApp || qobject_cast<AppScrollBarStyle *>(QApplication::style()))
        return;
    // A fresh instance of the platform's style: the application deletes the one it holds.
    QApplication::setStyle(new AppScrollBarStyle(QStyleFactory::create(QApplication::style()->name())));
}

namespace {

// The part of a vertical bar's area that no bar over the page covers.
QRect clearOf(const QStyleOptionSlider &bar, const QWidget *widget)
{
    QRect rect = bar.rect;
    if (bar.orientation == Qt::Vertical && widget)
        rect.setTop(rect.top() + std::min(AppViewInsets::coveredTop(widget), rect.height() / 2));
    return rect;
}

} // namespace

QRect AppScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                        SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control == CC_ScrollBar && bar) {
        const QRect clear = clearOf(*bar, widget);
        if (clear != bar->rect) {
            // The platform's style lays a bar's parts out from the top of its rectangle: the
            // shorter bar's parts, moved down below the header.
            QStyleOptionSlider shown(*bar);
            shown.rect.setHeight(clear.height());
            const QRect part = QProxyStyle::subControlRect(control, &shown, subControl, widget);
            return part.isValid() ? part.translated(0, clear.top() - bar->rect.top()) : part;
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void AppScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The colours follow the application's palette: the dark theme's window is the dark one.
    const bool dark = option->palette.color(QPalette::Window).lightness() < 128;
    const ThemeConstants::Theme &theme = dark ? ThemeConstants::darkTheme() : ThemeConstants::lightTheme();
    const bool horizontal = bar->orientation == Qt::Horizontal;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(clearOf(*bar, widget), theme.scrollBarTrack);

    const bool active = bar->activeSubControls & SC_ScrollBarSlider && bar->state & (State_MouseOver | State_Sunken);
    QColor handle = theme.scrollBarHandle;
    if (active)
        handle = dark ? handle.lighter(125) : handle.darker(125);
    if (!(bar->state & State_Enabled))
        handle.setAlphaF(0.5);

    // The arrows as small triangles in the handle's colour, where the platform's style has them.
    for (const SubControl arrow : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRectF box = subControlRect(control, option, arrow, widget);
        if (box.isEmpty())
            continue;
        const QPointF c = box.center();
        const qreal s = std::min(box.width(), box.height()) / 5;
        const bool forward = arrow == SC_ScrollBarAddLine;
        QPainterPath triangle;
        if (horizontal) {
            const qreal tip = forward ? s : -s;
            triangle.moveTo(c.x() + tip, c.y());
            triangle.lineTo(c.x() - tip, c.y() - s);
            triangle.lineTo(c.x() - tip, c.y() + s);
        } else {
            const qreal tip = forward ? s : -s;
            triangle.moveTo(c.x(), c.y() + tip);
            triangle.lineTo(c.x() - s, c.y() - tip);
            triangle.lineTo(c.x() + s, c.y() - tip);
        }
        triangle.closeSubpath();
        painter->fillPath(triangle, handle);
    }

    const QRectF slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (!slider.isEmpty()) {
        const QRectF body = horizontal ? slider.adjusted(1, 3, -1, -3) : slider.adjusted(3, 1, -3, -1);
        const qreal r = std::min(body.width(), body.height()) / 2;
        QPainterPath path;
        path.addRoundedRect(body, r, r);
        painter->fillPath(path, handle);
    }
    painter->restore();
}

} // namespace ui
