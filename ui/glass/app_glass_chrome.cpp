/*
 * Paints a bar that looks like frosted glass over another widget. A paint starts with the page
 * colour, renders the part of the backdrop under the bar at reduced size, takes its blur from a
 * small cache or computes it, draws that enlarged, and finishes with the tint and grain. The child
 * widget fills the bar and appears above all this. The cache is keyed by the rendered pixels and
 * their offset, so nothing has to tell the bar that its backdrop changed, but a repaint is needed
 * for the change to show.
 */
#include "ui/glass/app_glass_chrome.h"
#include "ui/ui_namespace.h"

#include "ui/glass/app_backdrop_blur.h"
#include "ui/glass/app_frost_noise_layer.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

namespace ui {

namespace {

// The backdrop is rendered and blurred at half size: the blur hides the lost detail and the
// work drops to a quarter.
constexpr qreal kBackdropScale = 0.5;

} // namespace

AppGlassChrome::AppGlassChrome(AppGlassEdge edge, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , edge_(edge)
    , child_(child)
{
    if (child_) {
        child_->setParent(this);
        // The child must not fill its own background, or it would hide the glass.
        child_->setAutoFillBackground(false);
        child_->show();
    }
}

void AppGlassChrome::setBackdrop(QWidget *backdrop)
{
    // The cache can stay when the backdrop changes, since entries match by pixels and not by
    // widget.
    backdrop_ = backdrop;
    update();
}

void AppGlassChrome::setBlurEnabled(bool enabled)
{
    blurEnabled_ = enabled;
    update();
}

QSize AppGlassChrome::sizeHint() const
{
    return child_ ? child_->sizeHint() : QWidget::sizeHint();
}

QSize AppGlassChrome::minimumSizeHint() const
{
    return child_ ? child_->minimumSizeHint() : QWidget::minimumSizeHint();
}

void AppGlassChrome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (child_)
        child_->setGeometry(rect());
}

void AppGlassChrome::paintGlass(QPainter &painter, const QRectF &rect, AppGlassEdge edge,
                                bool rightToLeft)
{
    const QColor base = AppSurfaceColors::pageColor(VyrelThemeScope::isDark());
    QColor c80 = base;
    c80.setAlphaF(0.80);
    QColor c56 = base;
    c56.setAlphaF(0.56);
    QLinearGradient gradient;
    switch (edge) {
    case AppGlassEdge::top:
        gradient = QLinearGradient(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
        gradient.setColorAt(0, c80);
        // The tint holds its full strength over the first 42 percent and then fades: in a bar 100
        // high, alpha is 0.80 down to 42 and falls to 0.56 at 100.
        gradient.setColorAt(0.42, c80);
        gradient.setColorAt(1, c56);
        break;
    case AppGlassEdge::bottom:
        // Runs upward, so that stop 0 is again at the window's edge.
        gradient = QLinearGradient(rect.center().x(), rect.bottom(), rect.center().x(), rect.top());
        gradient.setColorAt(0, c80);
        gradient.setColorAt(0.40, c80);
        gradient.setColorAt(1, c56);
        break;
    case AppGlassEdge::leading:
        // The leading edge is the right one in a right-to-left layout, so the gradient is
        // mirrored.
        gradient = rightToLeft
                       ? QLinearGradient(rect.right(), rect.center().y(), rect.left(), rect.center().y())
                       : QLinearGradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
        gradient.setColorAt(0, c80);
        gradient.setColorAt(1, c56);
        break;
    }
    painter.fillRect(rect, gradient);
    AppFrostNoiseLayer::paint(painter, rect);
}

QImage AppGlassChrome::renderBackdrop(QWidget *backdrop, const QRect &rect)
{
    if (!backdrop || rect.isEmpty())
        return {};
    // A margin of three sigmas keeps the edge of the bar from blurring against nothing.
    const int margin = qCeil(3 * blurSigma);
    // The margin is 15 pixels, cut off where the backdrop ends. A bar of 800 x 72 at y = 528 over
    // an 800 x 600 backdrop gives a source from y = 513, 87 high.
    const QRect source = rect.adjusted(-margin, -margin, margin, margin)
                             .intersected(QRect(QPoint(0, 0), backdrop->size()));
    if (source.isEmpty())
        return {};
    // Rounded up so an odd size keeps its last row or column: 87 high becomes 44.
    QImage image(qCeil(source.width() * kBackdropScale), qCeil(source.height() * kBackdropScale),
                 QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels, and DrawChildren leaves out the backdrop's own background,
    // so gaps must start transparent.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(kBackdropScale, kBackdropScale);
        backdrop->render(&p, QPoint(0, 0), QRegion(source), QWidget::DrawChildren);
    }
    // In the example above this is (0, -15): the image begins 15 pixels above the bar.
    image.setOffset(source.topLeft() - rect.topLeft());
    return image;
}

QImage AppGlassChrome::blurredBackdrop(QWidget *backdrop, const QRect &rect)
{
    QImage image = renderBackdrop(backdrop, rect);
    AppBackdropBlur::blur(image, blurSigma * kBackdropScale);
    return image;
}

QImage AppGlassChrome::cachedBlur(const QImage &source)
{
    // Rendering the backdrop is cheap next to blurring it, and comparing the rendered pixels is
    // the one test that cannot miss a change under the bar, whatever caused it.
    for (qsizetype i = 0; i < blurCache_.size(); ++i) {
        const BlurredBackdrop &entry = blurCache_.at(i);
        // Image equality ignores the offset, so it is compared separately; equal pixels at another
        // offset would be drawn in the wrong place.
        if (entry.source.offset() == source.offset() && entry.source == source) {
            // Keeps the most recently used entry in front, so the trimming below drops the one
            // unused for longest.
            blurCache_.move(i, 0);
            return blurCache_.constFirst().blurred;
        }
    }
    // The source stays unblurred as the cache key, so the blur works on a deep copy.
    QImage blurred = source.copy();
    blurred.setOffset(source.offset());
    AppBackdropBlur::blur(blurred, blurSigma * kBackdropScale);
    ++backdropBlurCount_;
    blurCache_.prepend({source, blurred});
    while (blurCache_.size() > cachedBackdrops)
        blurCache_.removeLast();
    return blurred;
}

void AppGlassChrome::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box = rect();
    // Shows through wherever the backdrop painted nothing, and is the whole ground when there is
    // no blur.
    p.fillRect(box, AppSurfaceColors::pageColor(VyrelThemeScope::isDark()));
    if (blurEnabled_ && backdrop_ && backdrop_->isVisible()) {
        // The bar and its backdrop are siblings: compare both through the window.
        const QPoint offset = mapTo(window(), QPoint(0, 0)) - backdrop_->mapTo(window(), QPoint(0, 0));
        const QRect mine(offset, size());
        const QImage source = renderBackdrop(backdrop_, mine);
        const QImage blurred = source.isNull() ? QImage() : cachedBlur(source);
        if (!blurred.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPointF at(blurred.offset());
            // Dividing by the scale brings the image back to logical size, 44 rows covering 88
            // pixels; what reaches beyond the bar is clipped by the widget.
            p.drawImage(QRectF(at, QSizeF(blurred.size()) / kBackdropScale), blurred);
        }
    }
    paintGlass(p, box, edge_, layoutDirection() == Qt::RightToLeft);
}

} // namespace ui
