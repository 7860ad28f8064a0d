/*
 * Shows a PDF file as a column of pages that can be scrolled, dragged and zoomed. The view is
 * described by zoom_ and centre_, the document point in the middle of the viewport; the scroll
 * bars mirror the two through syncScrollBars, and scrollContentsBy turns bar movements back into a
 * centre. prepareAndLoad opens the file, buildLayout places its pages and applyPageFit sets the
 * first view, in that order. User zooms go through setZoomAndCentre, at once or animated.
 * baseline_ holds the fit that the zoom is judged against, and generation_ lets delayed callbacks
 * notice they are stale.
 */
#include "common/common_namespace.h"
#include "common/pdf/app_deferred_pdf_viewer.h"

#include "common/pdf/local_pdf_file_service.h"
#include "common/pdf/pdf_viewer_engine.h"
#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

// Rendered page images kept in memory, in KiB.
constexpr int kCacheKiB = 100 * 1024;
// Above this many pixels a page is rendered only where it is visible.
constexpr qint64 kWholePageLimit = 2400 * 2400;
// A zoom within 5 % of the fit counts as at the fit: for a fit of 0.8, from about 0.76 to 0.84.
constexpr qreal kFitTolerance = 1.05 - 1;

QColor pageBackground()
{
    return VyrelThemeScope::current().colors.background;
}

} // namespace

AppDeferredPdfViewer::AppDeferredPdfViewer(const QString &filePath, qreal chromeTopInset,
                                           QWidget *parent)
    : QAbstractScrollArea(parent)
    , filePath_(filePath)
    , chromeTopInset_(chromeTopInset)
    , zoomAnimation_(new QVariantAnimation(this))
    , cache_(kCacheKiB)
    , spinner_(new AppCircularProgress(16, VyrelThemeScope::current().colors.mutedForeground,
                                       viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed scroll bars: one that came and went with the zoom would resize the view and re-fit
    // the page under the user's hands. Sideways panning is by dragging or Shift+wheel.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(25);
    horizontalScrollBar()->setSingleStep(25);
    viewport()->setCursor(Qt::OpenHandCursor);
    // The animation carries progress, not a zoom; the ends of the move are in fromZoom_ to
    // toCentre_, set by setZoomAndCentre before each start.
    zoomAnimation_->setStartValue(0.0);
    zoomAnimation_->setEndValue(1.0);
    zoomAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(zoomAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        // Zoom geometrically so the motion feels even in and out.
        zoom_ = fromZoom_ * std::pow(toZoom_ / fromZoom_, t);
        centre_ = fromCentre_ + (toCentre_ - fromCentre_) * t;
        syncScrollBars();
        viewport()->update();
    });
    // The engine is prepared when the viewer is first shown, not at start-up.
    QTimer::singleShot(0, this, &AppDeferredPdfViewer::prepareAndLoad);
}

AppDeferredPdfViewer::~AppDeferredPdfViewer() = default;

int AppDeferredPdfViewer::pageCount() const
{
    return ready_ ? document_->pageCount() : 0;
}

void AppDeferredPdfViewer::prepareAndLoad()
{
    error_.clear();
    ready_ = false;
    spinner_->show();
    try {
        LocalPdfFileService::ensureTemporaryDirectory();
    } catch (const std::exception &failure) {
        qDebug().noquote() << QStringLiteral("PDF viewer engine failed: ")
                                  + QString::fromUtf8(failure.what());
        error_ = QString::fromUtf8(failure.what());
        spinner_->hide();
        viewport()->update();
        return;
    }
    if (!document_) {
        PdfViewerEngine *engine = PdfViewerEngine::load();
        if (!engine) {
            const QString reason = QStringLiteral("the PDF renderer could not be loaded");
            qDebug().noquote() << QStringLiteral("PDF viewer engine failed: ") + reason;
            error_ = reason;
            spinner_->hide();
            viewport()->update();
            return;
        }
        document_ = engine->createDocument();
    }
    // The cache keys name page, size and clip but not the file, so images of the former file would
    // otherwise be drawn for the new one.
    cache_.clear();
    const int result = document_->load(filePath_);
    spinner_->hide();
    if (result != 0 || document_->pageCount() <= 0) {
        const QString reason = result == 0 ? QStringLiteral("the document has no pages")
                                           : QStringLiteral("error %1").arg(result);
        qDebug().noquote() << QStringLiteral("PDF viewer load failed: ") + reason;
        error_ = reason;
        viewport()->update();
        Q_EMIT readyChanged(false);
        return;
    }
    buildLayout();
    ready_ = true;
    // Open at the page fit with the first page's top under the header, and again once the
    // first frame has settled the view size.
    applyPageFit(0);
    // A new file or a double tap before the callback runs raises generation_, and the late fit is
    // then dropped.
    const int generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (ready_ && generation == generation_) {
            applyPageFit(0);
            syncFreePan();
        }
    });
    Q_EMIT readyChanged(true);
}

void AppDeferredPdfViewer::setFilePath(const QString &filePath)
{
    if (filePath == filePath_)
        return;
    filePath_ = filePath;
    // Raised before loading, so callbacks waiting on the old file stop matching while those
    // started by the load carry the new number.
    ++generation_;
    baseline_.reset();
    prepareAndLoad();
}

void AppDeferredPdfViewer::setChromeTopInset(qreal inset)
{
    if (inset == chromeTopInset_)
        return;
    chromeTopInset_ = inset;
    if (ready_)
        applyPageFit(0);
}

// Works in page points, unscaled. Narrower pages are centred on the widest: beside a 600 pt page,
// a 400 pt one is moved in by 100. Because y is advanced past each page and its gap, it ends as
// the document height with the lower gap included.
void AppDeferredPdfViewer::buildLayout()
{
    pageRects_.clear();
    qreal widest = 0;
    for (int i = 0; i < document_->pageCount(); ++i)
        widest = std::max(widest, document_->pagePointSize(i).width());
    qreal y = kSpacing;
    for (int i = 0; i < document_->pageCount(); ++i) {
        const QSizeF size = document_->pagePointSize(i);
        pageRects_ << QRectF(kSpacing + (widest - size.width()) / 2, y, size.width(), size.height());
        y += size.height() + kSpacing;
    }
    documentSize_ = QSizeF(widest + 2 * kSpacing, y);
}

std::optional<AppPdfViewerPageFit::Layout> AppDeferredPdfViewer::layout() const
{
    if (!ready_)
        return std::nullopt;
    return AppPdfViewerPageFit::Layout{pageRects_, documentSize_};
}

QSizeF AppDeferredPdfViewer::viewSize() const
{
    return QSizeF(viewport()->size());
}

int AppDeferredPdfViewer::currentPageNumber() const
{
    if (pageRects_.isEmpty())
        return 1;
    // The page under the middle of the space below the header.
    const qreal y = centre_.y() + (contentTopInset() / 2) / std::max(zoom_, 1e-6);
    // Half of the gap below a page still counts for that page. A position below the last one falls
    // through to the last page.
    for (int i = 0; i < pageRects_.size(); ++i) {
        if (y < pageRects_.at(i).bottom() + kSpacing / 2)
            return i + 1;
    }
    return int(pageRects_.size());
}

std::optional<qreal> AppDeferredPdfViewer::currentPageFit() const
{
    if (!ready_)
        return std::nullopt;
    return AppPdfViewerPageFit::scaleForLayout(layout(), currentPageNumber(), viewSize(),
                                               contentTopInset());
}

qreal AppDeferredPdfViewer::minimumZoom() const
{
    // Half the fit, but not under 0.1: a fit of 0.8 gives 0.4, a fit of 0.15 gives 0.1.
    return std::max(0.5 * currentPageFit().value_or(1), 0.1);
}

bool AppDeferredPdfViewer::isAwayFromPageFit() const
{
    // The baseline comes first, so scrolling on to a page of another size does not by itself turn
    // the current zoom into one away from the fit.
    const std::optional<qreal> base = baseline_ ? baseline_ : currentPageFit();
    if (!base || *base <= 0 || !ready_)
        return false;
    return std::abs(zoom_ - *base) > *base * kFitTolerance;
}

void AppDeferredPdfViewer::syncFreePan()
{
    const bool away = isAwayFromPageFit();
    if (away == freePan_)
        return;
    freePan_ = away;
    syncScrollBars();
}

QPointF AppDeferredPdfViewer::pageFitCentre(qreal scale) const
{
    if (!ready_)
        return QPointF();
    const int page = currentPageNumber();
    if (page >= 1 && page <= pageRects_.size())
        return AppPdfViewerPageFit::zoomCenterForPage(pageRects_.at(page - 1), viewSize(),
                                                      contentTopInset(), scale);
    return centre_;
}

void AppDeferredPdfViewer::setZoomAndCentre(qreal zoom, const QPointF &centre, int durationMs)
{
    zoomAnimation_->stop();
    if (durationMs <= 0) {
        zoom_ = zoom;
        centre_ = centre;
        syncScrollBars();
        viewport()->update();
        return;
    }
    // Taken from the live values, so a zoom that interrupts another goes on from where the view
    // stands. Both zooms must be above 0, because the steps use their ratio.
    fromZoom_ = zoom_;
    toZoom_ = zoom;
    fromCentre_ = centre_;
    toCentre_ = centre;
    zoomAnimation_->setDuration(durationMs);
    zoomAnimation_->start();
}

void AppDeferredPdfViewer::applyPageFit(int durationMs)
{
    const auto fit = currentPageFit();
    if (!fit)
        return;
    // Set before the move, since boundaryMargin scales the scroll limits by it.
    baseline_ = *fit;
    setZoomAndCentre(*fit, pageFitCentre(*fit), durationMs);
    // With a duration the zoom has not arrived yet, so the panning mode is not judged here;
    // handleDoubleTap does that from its timer.
    if (durationMs <= 0)
        syncFreePan();
}

// Toggles between the page fit and a closer view: away from the fit it goes back, at the fit it
// zooms to twice the fit. It returns false just when nothing is loaded, and the event then goes to
// the base class.
bool AppDeferredPdfViewer::handleDoubleTap(const QPointF &viewPosition)
{
    if (!ready_)
        return false;
    const int generation = ++generation_;
    // While this is set onInteractionEnd returns at once, so a drag or wheel turn ending in
    // mid-animation cannot change the baseline or the panning mode.
    doubleTapBusy_ = true;
    zoomAnimation_->stop();
    // Run only from this viewer's own timers, which never fire once it is gone.
    const auto finish = [this, generation](bool refit) {
        if (!ready_ || generation != generation_)
            return;
        if (refit) {
            applyPageFit(0);
        }
        syncFreePan();
        doubleTapBusy_ = false;
    };
    if (isAwayFromPageFit()) {
        applyPageFit(200);
        // The 20 ms beyond the animation let it arrive first. The refit then takes in a resize
        // that came meanwhile, which resizeEvent skips while the animation runs.
        QTimer::singleShot(220, this, [finish] { finish(true); });
        return true;
    }
    const auto fit = currentPageFit();
    if (!fit) {
        doubleTapBusy_ = false;
        return true;
    }
    baseline_ = *fit;
    const qreal target = std::min(std::max(minimumZoom(), 2 * *fit), kMaxZoom);
    // Zoom on the tap: the document point under it stays under it.
    const QPointF anchor = viewToDocument(viewPosition);
    // The tap's distance from the middle in pixels is kept: 100 px at zoom 0.8 are 125 document
    // units, at 1.6 they are 62.5, so the centre ends 62.5 units from the anchor.
    const QPointF fromCentreOffset = (anchor - centre_) * zoom_;
    const QPointF newCentre = anchor - fromCentreOffset / target;
    setZoomAndCentre(target, newCentre, 200);
    QTimer::singleShot(220, this, [finish] { finish(false); });
    return true;
}

QPointF AppDeferredPdfViewer::viewToDocument(const QPointF &view) const
{
    const QSizeF size = viewSize();
    return centre_ + (view - QPointF(size.width() / 2, size.height() / 2)) / zoom_;
}

QMarginsF AppDeferredPdfViewer::boundaryMargin() const
{
    const qreal topShare = width() >= height() ? chromeTopInset_ : chromeTopInset_ / 2;
    qreal scale = baseline_.value_or(currentPageFit().value_or(1));
    if (scale <= 0)
        scale = 1;
    // Dividing by the fit makes these pixel margins at the fit; they grow with the zoom, so 8 px
    // become 16 at twice the fit.
    return QMarginsF(8 / scale, (topShare + 8) / scale, 8 / scale, 8 / scale);
}

void AppDeferredPdfViewer::syncScrollBars()
{
    if (!ready_ || syncing_)
        return;
    // Changing ranges and values calls scrollContentsBy, which would replace the exact centre with
    // one rounded to whole pixels, or one measured with half-updated bars.
    syncing_ = true;
    const QSizeF view = viewSize();
    const QMarginsF margin = boundaryMargin();
    // Scroll values are the view's top-left in scaled document pixels.
    const qreal left = -margin.left() * zoom_;
    const qreal right = (documentSize_.width() + margin.right()) * zoom_ - view.width();
    const qreal top = -margin.top() * zoom_;
    const qreal bottom = (documentSize_.height() + margin.bottom()) * zoom_ - view.height();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const qreal x = centre_.x() * zoom_ - view.width() / 2;
    const qreal y = centre_.y() * zoom_ - view.height() / 2;
    if (!freePan_ || right <= left) {
        // At the fit the page only moves up and down, centred across.
        h->setRange(qRound(x), qRound(x));
    } else {
        h->setRange(qRound(left), qRound(std::max(left, right)));
    }
    // Stretched to take in y, so the present position is not clamped when it lies outside the
    // limits, for example in a document shorter than the view.
    v->setRange(qRound(std::min(top, y)), qRound(std::max({top, bottom, y})));
    h->setPageStep(int(view.width()));
    v->setPageStep(int(view.height()));
    h->setValue(qRound(x));
    v->setValue(qRound(y));
    syncing_ = false;
}

void AppDeferredPdfViewer::scrollContentsBy(int, int)
{
    if (syncing_ || !ready_)
        return;
    const QSizeF view = viewSize();
    // The inverse of syncScrollBars: value 600 in a view 800 px high at zoom 2 gives (600 + 400) /
    // 2 = 500.
    centre_ = QPointF((horizontalScrollBar()->value() + view.width() / 2) / zoom_,
                      (verticalScrollBar()->value() + view.height() / 2) / zoom_);
    viewport()->update();
}

void AppDeferredPdfViewer::resizeEvent(QResizeEvent *event)
{
    const QSizeF oldView = QSizeF(event->oldSize());
    QAbstractScrollArea::resizeEvent(event);
    spinner_->move((viewport()->width() - spinner_->width()) / 2,
                   (viewport()->height() - spinner_->height()) / 2);
    if (!ready_ || zoomAnimation_->state() == QAbstractAnimation::Running)
        return;
    // At the fit the page re-fits the new size; zoomed, the zoom stays within the new limits.
    const qreal oldFit = AppPdfViewerPageFit::scaleForLayout(layout(), currentPageNumber(),
                                                             oldView.isValid() ? oldView : viewSize(),
                                                             contentTopInset());
    // The old size has to be used for the test, because viewSize already reports the new one. A
    // page that sat at its fit of 0.8 follows to the new fit, say 1.0.
    if (oldFit > 0 && std::abs(zoom_ - oldFit) <= oldFit * kFitTolerance) {
        applyPageFit(0);
    } else {
        zoom_ = std::clamp(zoom_, minimumZoom(), kMaxZoom);
        syncScrollBars();
    }
}

void AppDeferredPdfViewer::onInteractionEnd()
{
    if (doubleTapBusy_ || !ready_)
        return;
    // Near the fit, the page now in view sets the baseline; zoomed away, the old baseline stays,
    // so that the zoom is still measured from the fit it left.
    if (!isAwayFromPageFit())
        baseline_ = currentPageFit();
    syncFreePan();
}

void AppDeferredPdfViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!handleDoubleTap(event->position()))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void AppDeferredPdfViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && ready_) {
        panning_ = true;
        panStart_ = event->position();
        // Moves are worked out from the press point and this centre, so rounding does not add up
        // over a drag.
        panStartCentre_ = centre_;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void AppDeferredPdfViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!panning_)
        return;
    QPointF delta = (event->position() - panStart_) / zoom_;
    if (!freePan_)
        delta.setX(0);
    centre_ = panStartCentre_ - delta;
    syncScrollBars();
    // The scroll bars hold the bounds; read the centre back from them.
    scrollContentsBy(0, 0);
}

void AppDeferredPdfViewer::mouseReleaseEvent(QMouseEvent *)
{
    if (!panning_)
        return;
    panning_ = false;
    viewport()->setCursor(Qt::OpenHandCursor);
    onInteractionEnd();
}

void AppDeferredPdfViewer::wheelEvent(QWheelEvent *event)
{
    if (!ready_)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is 120, one step of 15 %; finer devices send parts of it and get
        // fractional steps.
        const qreal steps = event->angleDelta().y() / 120.0;
        const qreal target = std::clamp(zoom_ * std::pow(1.15, steps), minimumZoom(), kMaxZoom);
        const QPointF anchor = viewToDocument(event->position());
        // Keeps the point under the pointer in place, as for a double tap. At a zoom limit target
        // equals zoom_ and the centre stays as it was.
        setZoomAndCentre(target, anchor - (anchor - centre_) * zoom_ / target, 0);
        onInteractionEnd();
        event->accept();
        return;
    }
    const int dy = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Sideways only while zoomed away from the fit.
        if (freePan_)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - dy);
    } else {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - dy);
    }
    event->accept();
}

void AppDeferredPdfViewer::keyPressEvent(QKeyEvent *event)
{
    if (ready_ && (event->modifiers() & Qt::ControlModifier)) {
        if (event->key() == Qt::Key_0) {
            applyPageFit(200);
            return;
        }
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal
            || event->key() == Qt::Key_Minus) {
            const qreal factor = event->key() == Qt::Key_Minus ? 1 / 1.25 : 1.25;
            setZoomAndCentre(std::clamp(zoom_ * factor, minimumZoom(), kMaxZoom), centre_, 120);
            QTimer::singleShot(140, this, &AppDeferredPdfViewer::onInteractionEnd);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

QImage AppDeferredPdfViewer::pageImage(int page, const QSize &pixelSize, const QRect &clip)
{
    const QString key = QStringLiteral("%1:%2x%3:%4,%5,%6,%7")
                            .arg(page)
                            .arg(pixelSize.width())
                            .arg(pixelSize.height())
                            .arg(clip.x())
                            .arg(clip.y())
                            .arg(clip.width())
                            .arg(clip.height());
    if (QImage *cached = cache_.object(key))
        return *cached;
    const QImage image = document_->render(page, pixelSize, clip);
    // The cost is in KiB; the added 1 keeps images under 1 KiB from counting as free. The cap
    // below matters because QCache drops an object at once when its cost exceeds the maximum.
    const int kib = int(image.sizeInBytes() / 1024) + 1;
    cache_.insert(key, new QImage(image), std::min(kib, kCacheKiB));
    return image;
}

void AppDeferredPdfViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), pageBackground());
    if (!error_.isEmpty()) {
        QFont font = AppFonts::atPixels(12);
        p.setFont(font);
        p.setPen(VyrelThemeScope::current().colors.mutedForeground);
        p.drawText(viewport()->rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                   LabelTranslation::translate(QStringLiteral("pdf_viewer_load_error")));
        return;
    }
    if (!ready_)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF view = viewSize();
    const QPointF origin(view.width() / 2 - centre_.x() * zoom_, view.height() / 2 - centre_.y() * zoom_);
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < pageRects_.size(); ++i) {
        const QRectF onScreen(origin + pageRects_.at(i).topLeft() * zoom_,
                              pageRects_.at(i).size() * zoom_);
        // The 8 px leave room for the shadow, which reaches up to 4 px past the page.
        if (!onScreen.adjusted(-8, -8, 8, 8).intersects(QRectF(viewport()->rect())))
            continue;
        // Drop shadow: black at 54 %, 2 px down and right, soft edge.
        for (int s = 4; s >= 1; --s) {
            // Four overlapping shapes, each 0.5 px smaller on every side than the one before, so
            // that the edge fades outwards.
            QPainterPath shadow;
            shadow.addRoundedRect(onScreen.translated(2, 2).adjusted(-s / 2.0, -s / 2.0, s / 2.0, s / 2.0),
                                  s, s);
            p.fillPath(shadow, AppUiColorConstants::pdfPageShadow());
        }
        p.fillRect(onScreen, AppUiColorConstants::pdfPaper());
        const QSize pixelSize = (onScreen.size() * dpr).toSize();
        QRect clip;
        QRectF target = onScreen;
        // With a pixel ratio of 2, a page 600 x 800 on screen has 1.92 million pixels and is
        // rendered whole; at twice the zoom it has 7.68 million, above the 5.76 million limit, and
        // is clipped. The 64-bit product avoids overflow at high zoom.
        if (qint64(pixelSize.width()) * pixelSize.height() > kWholePageLimit) {
            const QRectF visible = onScreen.intersected(QRectF(viewport()->rect()));
            clip = QRectF((visible.topLeft() - onScreen.topLeft()) * dpr, visible.size() * dpr)
                       .toAlignedRect();
            // Rounding out to whole pixels can make the clip slightly larger than the visible
            // part, so the target is worked out from the clip; otherwise the image would be
            // shifted.
            target = QRectF(onScreen.topLeft() + QPointF(clip.topLeft()) / dpr, QSizeF(clip.size()) / dpr);
        }
        QImage image = pageImage(i, pixelSize, clip);
        image.setDevicePixelRatio(dpr);
        p.drawImage(target.topLeft(), image);
    }
}

} // namespace common
