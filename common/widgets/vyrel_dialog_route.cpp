/*
 * Builds a modal dialog's card, measures it and places it in the popup's area. buildContent puts
 * the body in a DialogSurface, layoutContent finds the height for the width the card will get, and
 * dialogRect turns both and the animation value into a rectangle. A body that changes size sends
 * the surface a layout request, which runs layoutContent again with the current animation value,
 * so the card also keeps its place in the middle of the animation.
 */
#include "common/common_namespace.h"
#include "common/widgets/vyrel_dialog_route.h"

#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/box_decoration.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace common {

namespace {

// The dialog's card: the theme's card colour, its border, a soft shadow. When its body asks for
// another size (an error line appears under a field) the card is placed again, so nothing in it
// is squeezed.
class DialogSurface : public QWidget {
public:
    DialogSurface(QWidget *parent, std::function<void()> relayout)
        : QWidget(parent)
        , relayout_(std::move(relayout))
    {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest && relayout_)
            relayout_();
        return handled;
    }

    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        BoxDecoration d;
        d.color = theme.colors.card;
        d.radius = 16;
        d.borderColor = AppUiColorConstants::sheetEdge(theme.isDark());
        d.borderWidth = 1;
        d.paint(p, QRectF(rect()));
    }

private:
    std::function<void()> relayout_;
};

} // namespace

VyrelDialogRoute::VyrelDialogRoute(BodyBuilder body, bool barrierDismissible, QObject *parent)
    : AppPopupRoute(VyrelThemeScope::current().colors.barrier, barrierDismissible, 180, 120,
                    parent)
    , body_(std::move(body))
{
}

void VyrelDialogRoute::close(const QVariant &value)
{
    // A route that is no longer active is left alone, so a late answer pops nothing.
    if (isActive() && navigator())
        navigator()->removeRoute(this, value);
}

QWidget *VyrelDialogRoute::buildContent(QWidget *layer)
{
    // The callback holds the route by plain pointer, so the route has to outlive the surface's
    // layout requests. Those that come while the route has no widget are skipped.
    auto *surface = new DialogSurface(layer, [this] {
        if (QWidget *w = widget())
            layoutContent(w->size(), animationValue());
    });
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body_) {
        // A body that fails to build leaves the dialog open with the fallback text in it.
        if (QWidget *body = AppErrorHandler::buildOrFallback([this] { return body_(this); }))
            layout->addWidget(body);
    }
    return surface;
}

QRectF VyrelDialogRoute::dialogRect(const QSizeF &area, const QSizeF &bodyHint, qreal value)
{
    const qreal available = qMax<qreal>(0, area.width() - 32);
    // The available width wins over the minimum, so a window narrower than 312 px gets a card
    // below 280 px instead of one that overflows.
    const qreal width = qMin(available, qBound(minWidth, bodyHint.width(), maxWidth));
    const qreal height = qMin(qMax<qreal>(0, area.height() - 48), bodyHint.height());
    // In an area of 400 x 800 with a hint of 700 x 300, the card is 368 x 300 at x 16. It starts
    // at y 266 for value 0 and settles at y 250 for value 1.
    const qreal rise = (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value)) * 16;
    return QRectF((area.width() - width) / 2, (area.height() - height) / 2 + rise, width, height);
}

void VyrelDialogRoute::layoutContent(const QSize &area, qreal value)
{
    QWidget *surface = content();
    if (!surface)
        return;
    QSize hint = surface->sizeHint();
    // The width is settled before the height because wrapped text needs more lines in a narrower
    // card. This is the same clamp as in dialogRect, which therefore leaves the width unchanged.
    const qreal width = qMin(qMax<qreal>(0, area.width() - 32), qBound(minWidth, qreal(hint.width()), maxWidth));
    if (surface->hasHeightForWidth())
        hint.setHeight(surface->heightForWidth(qRound(width)));
    else if (surface->layout() && surface->layout()->hasHeightForWidth())
        hint.setHeight(surface->layout()->totalHeightForWidth(qRound(width)));
    surface->setGeometry(dialogRect(area, QSizeF(width, hint.height()), value).toRect());
}

} // namespace common
