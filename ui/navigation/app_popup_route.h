#pragma once

#include "ui/navigation/app_route.h"
#include "ui/ui_namespace.h"

#include <QColor>

class QVariantAnimation;

namespace ui {

// A modal layer over the pages: a barrier that dims what is below (and closes the popup when
// tapped, if dismissible) and the popup's content, which the subclass places and moves with the
// route's animation (0 closed .. 1 open).
class AppPopupRoute : public AppRoute {
    Q_OBJECT

public:
    AppPopupRoute(QColor barrierColor, bool barrierDismissible, int enterMs, int exitMs,
                  QObject *parent = nullptr);

    // False while the popup's content, or a widget in it, holds back navigation
    // (AppPageRoute::kHoldsBackNavigationProperty), e.g. while its work is being stored.
    bool barrierDismissible() const override;
    QColor barrierColor() const { return barrierColor_; }
    QString barrierLabel() const;
    qreal animationValue() const { return value_; }
    int enterMs() const { return enterMs_; }
    int exitMs() const { return exitMs_; }
    // True once the route runs its exit motion (curves differ on the way out).
    bool isClosing() const { return closing_; }
    // The widget holding the popup's content (built by buildContent).
    QWidget *content() const { return content_; }
    // True while the opening motion paints its barrier over the window as it was last shown,
    // leaving the widgets beneath unpainted until the motion ends.
    bool holdsBeneath() const;

protected:
    // Builds the popup content; it becomes a child of the route's layer.
    virtual QWidget *buildContent(QWidget *layer) = 0;
    // Places the content in the layer for the window size and the animation value.
    virtual void layoutContent(const QSize &area, qreal value) = 0;

    QWidget *createWidget(QWidget *navigatorWidget) override;
    void layout(const QSize &area) override;
    void animateIn(bool animated) override;
    void animateOut(bool animated, std::function<void()> done) override;

private:
    friend class PopupLayer;
    void setValue(qreal value);
    void releaseBeneath();

    QColor barrierColor_;
    bool barrierDismissible_;
    int enterMs_;
    int exitMs_;
    qreal value_ = 0;
    bool closing_ = false;
    QWidget *content_ = nullptr;
    QPointer<QVariantAnimation> motion_;
};

} // namespace ui
