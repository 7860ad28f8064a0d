#pragma once

#include "ui/navigation/app_route.h"
#include "ui/ui_namespace.h"

class QVariantAnimation;

namespace ui {

// A full page, sliding in from the right edge over the page below and out again on pop: the
// horizontal page transition of desktop platforms.
class AppPageRoute : public AppRoute {
    Q_OBJECT

public:
    using Builder = std::function<QWidget *()>;

    explicit AppPageRoute(Builder builder, QObject *parent = nullptr);

    static constexpr int enterMs = 300;
    static constexpr int exitMs = 250;
    int enterDurationMs() const override { return enterMs; }

    // A page sets this dynamic property to true while leaving it would cut off work it runs (a
    // save); back requests are refused until it turns false again.
    static constexpr const char *kHoldsBackNavigationProperty = "holdsBackNavigation";
    bool barrierDismissible() const override;

protected:
    QWidget *createWidget(QWidget *navigatorWidget) override;
    void layout(const QSize &area) override;
    void animateIn(bool animated) override;
    void animateOut(bool animated, std::function<void()> done) override;

private:
    void applyProgress(qreal progress);

    Builder builder_;
    QPointer<QVariantAnimation> motion_;
    qreal progress_ = 1;
};

} // namespace ui
