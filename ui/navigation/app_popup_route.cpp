#include "ui/navigation/app_popup_route.h"
#include "ui/navigation/app_page_route.h"
#include "ui/ui_namespace.h"

#include "core/localization/label_translation.h"
#include "ui/app/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_localizations.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// The route's full-window layer: paints the barrier at the animation's opacity and turns a
// press outside the content into a dismissal.
class PopupLayer : public QWidget {
public:
    PopupLayer(AppPopupRoute *route, QWidget *parent)
        : QWidget(parent)
        , route_(route)
    {
        setAccessibleName(route->barrierLabel());
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor c = route_->barrierColor();
        c.setAlphaF(c.alphaF() * qBound<qreal>(0, route_->animationValue(), 1));
        // The first frame of an opening route shows no barrier yet: blending nothing over the
        // whole window would cost as much as the rest of that frame.
        if (c.alpha() == 0)
            return;
        QPainter(this).fillRect(rect(), c);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        const QWidget *content = route_->content();
        if (content && content->geometry().contains(event->position().toPoint()))
            return;
        if (route_->barrierDismissible() && route_->isActive() && route_->navigator())
            route_->navigator()->removeRoute(route_, QVariant());
    }

private:
    AppPopupRoute *route_;
};

AppPopupRoute::AppPopupRoute(QColor barrierColor, bool barrierDismissible, int enterMs,
                             int exitMs, QObject *parent)
    : AppRoute(Kind::popup, parent)
    , barrierColor_(barrierColor)
    , barrierDismissible_(barrierDismissible)
    , enterMs_(enterMs)
    , exitMs_(exitMs)
{
}

bool AppPopupRoute::barrierDismissible() const
{
    if (!barrierDismissible_)
        return false;
    const QWidget *root = content();
    if (!root)
        return true;
    if (root->property(AppPageRoute::kHoldsBackNavigationProperty).toBool())
        return false;
    for (const QWidget *child : root->findChildren<QWidget *>()) {
        if (child->property(AppPageRoute::kHoldsBackNavigationProperty).toBool())
            return false;
    }
    return true;
}

QString AppPopupRoute::barrierLabel() const
{
    return VyrelLocalizations::dismissLabel(LabelTranslation::currentLanguage());
}

QWidget *AppPopupRoute::createWidget(QWidget *navigatorWidget)
{
    auto *layer = new PopupLayer(this, navigatorWidget);
    // At the start of the opening motion the barrier is clear and the content lies outside the
    // window: that frame looks like the one before it, yet showing a full-window layer would
    // repaint the whole window for it. The layer joins painting once its value leaves 0.
    layer->setUpdatesEnabled(false);
    content_ = AppErrorHandler::buildOrFallback([this, layer] { return buildContent(layer); }, layer);
    if (content_)
        content_->setParent(layer);
    return layer;
}

void AppPopupRoute::layout(const QSize &area)
{
    AppRoute::layout(area);
    layoutContent(area, value_);
}

void AppPopupRoute::setValue(qreal value)
{
    value_ = value;
    if (QWidget *w = widget()) {
        layoutContent(w->size(), value_);
        if (!w->updatesEnabled() && value_ > 0)
            w->setUpdatesEnabled(true); // repaints the whole layer
        else
            w->update();
    }
}

void AppPopupRoute::animateIn(bool animated)
{
    if (!animated) {
        setValue(1);
        return;
    }
    motion_ = new QVariantAnimation(this);
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    motion_->setDuration(enterMs_);
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    setValue(0);
    motion_->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppPopupRoute::animateOut(bool animated, std::function<void()> done)
{
    closing_ = true;
    if (motion_)
        motion_->stop();
    if (!animated) {
        done();
        return;
    }
    auto *motion = new QVariantAnimation(this);
    motion->setStartValue(value_);
    motion->setEndValue(0.0);
    motion->setDuration(exitMs_);
    connect(motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    connect(motion, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ui
