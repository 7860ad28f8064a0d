#pragma once

#include "ui/glass/app_glass_edge.h"
#include "ui/ui_namespace.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace ui {

class AppGlassChrome;

// Lays a glass bar over a body at the top or bottom edge, measures the bar, tells the body how
// much of it the bar covers, and slides the bar out and back in when it is hidden and shown.
class AppGlassOverlayHost : public QWidget {
    Q_OBJECT

public:
    static constexpr int visibilityMs = 200;
    static constexpr qreal topFallback = 56;
    static constexpr qreal bottomFallback = 72;

    AppGlassOverlayHost(AppGlassEdge edge, QWidget *barContent, QWidget *body,
                        std::optional<qreal> fallbackExtent = std::nullopt,
                        AppGlassInsetMode insetMode = AppGlassInsetMode::mediaQuery,
                        bool visible = true, QWidget *parent = nullptr);

    // Shows or hides the bar; with `animate` it slides over 200 ms, without it jumps.
    void setBarVisible(bool visible, bool animate);
    bool isBarVisible() const { return visible_; }

    AppGlassEdge edge() const { return edge_; }
    AppGlassChrome *chrome() const { return chrome_; }
    QWidget *body() const { return body_; }
    // 0 hidden .. 1 shown.
    qreal visibility() const { return visibility_; }
    std::optional<qreal> measuredExtent() const { return measured_; }
    // The bar's extent: measured when known, else the fallback.
    qreal extent() const;
    qreal coveredExtent() const;
    // The bar's place for the current visibility.
    QRect barGeometry() const;

    // The covered extent for a bar of `extent` in a window `windowHeight` high.
    static qreal coveredExtentFor(qreal extent, qreal windowHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure();
    void relayout();
    void setVisibility(qreal v);

    AppGlassEdge edge_;
    AppGlassInsetMode insetMode_;
    std::optional<qreal> fallbackExtent_;
    QWidget *body_;
    QWidget *barContent_;
    AppGlassChrome *chrome_;
    QVariantAnimation *controller_;
    bool visible_;
    qreal visibility_;
    std::optional<qreal> measured_;
};

} // namespace ui
