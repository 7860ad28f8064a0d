#pragma once

#include "ui/glass/app_glass_edge.h"
#include "ui/ui_namespace.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

// A frosted bar: the content beneath it blurred and tinted in the page colour (most opaque at
// the window's edge, clearer toward the content), a faint fixed grain, and the bar's content on
// top. Without a backdrop (a bar beside, not over, the content) it is the tint over the page.
class AppGlassChrome : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal blurSigma = 5;

    explicit AppGlassChrome(AppGlassEdge edge, QWidget *child = nullptr, QWidget *parent = nullptr);

    AppGlassEdge edge() const { return edge_; }
    QWidget *child() const { return child_; }
    // The widget whose pixels show through the glass, blurred; null for no backdrop.
    void setBackdrop(QWidget *backdrop);
    QWidget *backdrop() const { return backdrop_; }
    // Real blur on or off; off paints the gradient and grain over the page colour alone.
    void setBlurEnabled(bool enabled);
    bool blurEnabled() const { return blurEnabled_; }

    // Paints the tint and grain of a bar on `edge` into `rect` (the look without the blur).
    static void paintGlass(QPainter &painter, const QRectF &rect, AppGlassEdge edge,
                           bool rightToLeft = false);
    // The blurred backdrop of `rect` (in `backdrop`'s coordinates), at half resolution.
    static QImage blurredBackdrop(QWidget *backdrop, const QRect &rect);
    // The unblurred backdrop of `rect` at half resolution, with a margin for the blur; its offset
    // is where it starts relative to `rect`.
    static QImage renderBackdrop(QWidget *backdrop, const QRect &rect);

    // How many times this bar has blurred its backdrop; a paint over unchanged content reuses the
    // last blur instead.
    int backdropBlurCount() const { return backdropBlurCount_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A backdrop as rendered and its blur. A few are kept, so content that comes back (a tab
    // shown again) finds its blur still there.
    struct BlurredBackdrop {
        QImage source;
        QImage blurred;
    };
    static constexpr int cachedBackdrops = 6;

    QImage cachedBlur(const QImage &source);

    AppGlassEdge edge_;
    QWidget *child_;
    QPointer<QWidget> backdrop_;
    bool blurEnabled_ = true;
    QList<BlurredBackdrop> blurCache_;
    int backdropBlurCount_ = 0;
};

} // namespace ui
