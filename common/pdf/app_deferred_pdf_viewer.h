#pragma once

#include "common/common_namespace.h"
#include "common/pdf/app_pdf_viewer_page_fit.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QPointF>

#include <memory>
#include <optional>

class QVariantAnimation;

namespace common {

class AppCircularProgress;
class PdfDocumentEngine;

// The in-app PDF viewer. Pages hang one below the other on the page background with a soft
// shadow; the document opens at the page fit (the width in a portrait window, the height below
// the header in a landscape one) with the first page's top under the header. A double click
// toggles between the fit and twice the fit around the pointer; Ctrl+wheel and Ctrl+plus/minus
// zoom, Ctrl+0 returns to the fit. At the fit the page only scrolls up and down; zoomed in or out
// it pans freely. A document that cannot be read shows "pdf_viewer_load_error".
class AppDeferredPdfViewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    AppDeferredPdfViewer(const QString &filePath, qreal chromeTopInset, QWidget *parent = nullptr);
    ~AppDeferredPdfViewer() override;

    void setFilePath(const QString &filePath);
    void setChromeTopInset(qreal inset);

    bool isReady() const { return ready_; }
    bool hasError() const { return !error_.isEmpty(); }
    QString errorText() const { return error_; }
    int pageCount() const;
    qreal zoom() const { return zoom_; }
    QPointF centre() const { return centre_; }
    std::optional<qreal> currentPageFit() const;
    bool isFreePan() const { return freePan_; }
    bool isAwayFromPageFit() const;
    // One-based page at the centre of the view.
    int currentPageNumber() const;
    std::optional<AppPdfViewerPageFit::Layout> layout() const;
    qreal contentTopInset() const { return chromeTopInset_ + 8; }
    // Whether a double click was taken (it is not while no document is ready).
    bool handleDoubleTap(const QPointF &viewPosition);
    void setZoomAndCentre(qreal zoom, const QPointF &centre, int durationMs = 0);
    void applyPageFit(int durationMs = 0);

    static constexpr qreal kMaxZoom = 8;
    static constexpr qreal kSpacing = 8;

Q_SIGNALS:
    void readyChanged(bool ready);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepareAndLoad();
    void buildLayout();
    void syncScrollBars();
    void syncFreePan();
    QPointF pageFitCentre(qreal scale) const;
    qreal minimumZoom() const;
    QMarginsF boundaryMargin() const;
    QSizeF viewSize() const;
    QPointF viewToDocument(const QPointF &view) const;
    QImage pageImage(int page, const QSize &pixelSize, const QRect &clip);
    void onInteractionEnd();

    QString filePath_;
    qreal chromeTopInset_;
    // Made on the first load, when the renderer's library is loaded.
    std::unique_ptr<PdfDocumentEngine> document_;
    bool ready_ = false;
    QString error_;
    QList<QRectF> pageRects_;
    QSizeF documentSize_;
    qreal zoom_ = 1;
    QPointF centre_;
    std::optional<qreal> baseline_;
    bool freePan_ = false;
    bool doubleTapBusy_ = false;
    int generation_ = 0;
    bool syncing_ = false;
    QVariantAnimation *zoomAnimation_;
    qreal fromZoom_ = 1, toZoom_ = 1;
    QPointF fromCentre_, toCentre_;
    bool panning_ = false;
    QPointF panStart_;
    QPointF panStartCentre_;
    QCache<QString, QImage> cache_;
    AppCircularProgress *spinner_;
};

} // namespace common
