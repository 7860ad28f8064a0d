/*
 * Computes the anchor rectangle for a share dialog, falling back to the screen's size.
 */
#include "common/common_namespace.h"
#include "common/pdf/share_position_origin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common {

QRect sharePositionOriginOf(const QWidget *control)
{
    if (control && control->width() > 0 && control->height() > 0) {
        const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
        // QRect::right is left + width - 1, so a control one pixel wide at 10 has right 10 and
        // takes the fallback too.
        if (rect.left() < rect.right() && rect.top() < rect.bottom())
            return rect;
    }
    const QScreen *screen = control && control->screen() ? control->screen()
                                                         : QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->size()) : QRect();
}

} // namespace common
