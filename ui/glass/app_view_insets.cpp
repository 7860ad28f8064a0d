/*
 * Stores insets as a dynamic property on a widget and finds them by climbing from a widget through
 * its parents.
 */
#include "ui/glass/app_view_insets.h"
#include "ui/ui_namespace.h"

#include <QPoint>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ui {

QMargins AppViewInsets::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(property);
        // Zero margins count as set and end the climb, shielding the widget from insets further
        // out.
        if (v.isValid())
            return v.value<QMargins>();
    }
    return {};
}

int AppViewInsets::coveredTop(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(property);
        // With a top inset of 56, a widget at y = 20 is covered by 36, one at y = 80 by 0.
        if (v.isValid())
            return std::max(0, v.value<QMargins>().top() - widget->mapTo(w, QPoint(0, 0)).y());
    }
    return 0;
}

void AppViewInsets::set(QWidget *widget, const QMargins &insets)
{
    if (!widget)
        return;
    const QVariant current = widget->property(property);
    if (current.isValid() && current.value<QMargins>() == insets)
        return;
    widget->setProperty(property, QVariant::fromValue(insets));
}

} // namespace ui
