#pragma once

#include "features/calculator/utils/tank3d_painter.h"
#include "features/features_namespace.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPicture>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

namespace common {
class DashboardListCard;
}

namespace features::calculator {

// The on-screen tank drawing. When the size, the tank or the theme changes, the first paint after
// it draws the tank straight into a bitmap of the widget's density (painted in bands over the
// cores, which a replay of a recorded picture cannot be); after 180 ms without a further change
// that first frame is kept as the bitmap when it already has the screen's density (at most 3),
// else the drawing is recorded into a picture and baked at that density on a worker, and that
// bitmap is shown instead. A bake that finishes after a newer change is thrown away; without a
// bitmap the recorded picture itself is replayed. The picture is recorded only for these two.
//
// A new tank (`setExtents`) starts its first frame on the thread pool at once, while the UI
// thread goes on with the rest of the change (the page's other figures, their paints); the paint
// that follows waits for that frame and shows it, so the window's next frame shows the new tank,
// never the old one.
class Tank3DVisualizer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBakeDelayMs = 180;
    static constexpr qreal kMaxBakeRatio = 3.0;
    static constexpr double kMarginPercent = 0.05;
    static constexpr double kLabelFontSize = 12;

    Tank3DVisualizer(double bExtent, double aExtent, double hExtent, QWidget *parent = nullptr);

    void setExtents(double bExtent, double aExtent, double hExtent);

    // The card the drawing sits on. Where the card is its plain colour (away from its rounded
    // corners and border), the drawing paints that colour under itself, so a change of the tank
    // repaints the drawing alone instead of the card and everything behind it as well.
    void setCard(common::DashboardListCard *card);

    // The ratio a bitmap is baked at on a screen of `screenRatio`.
    static qreal bakeRatio(qreal screenRatio);

    // For tests: the changes drawn, whether a picture was recorded, and the bake, driven by hand
    // instead of by the clock.
    int generation() const { return generation_; }
    bool hasPicture() const { return picture_.has_value(); }
    const QImage &bakedImage() const { return image_; }
    bool isBakePending() const { return bakeTimer_.isActive(); }
    bool isBakeRunning() const { return bakeWatcher_.isRunning(); }
    // Whether a first frame painted ahead on the pool is waiting for the next paint.
    bool hasFrameAhead() const { return ahead_.has_value(); }
    // Whether the opaque part shows its pixels composed with the frame painted ahead.
    bool showsComposedInterior() const { return image_.isNull() && !interiorFrame_.isNull(); }
    // Runs a pending bake now (the timer is stopped).
    void runPendingBake();
    void setScreenRatioForTesting(qreal ratio) { screenRatioOverride_ = ratio; }

Q_SIGNALS:
    // A bake finished (installed or discarded).
    void bakeFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    class Interior;

    // Draws the current state with the widget's top left at the painter's origin.
    void paintDrawing(QPainter &canvas);
    // Places the opaque parts over the card's plain colour, or hides them.
    void placeInterior();
    bool hasInterior() const;
    bool isDrawingVisible() const;
    // Repaints the drawing within `changed` (the view's coordinates).
    void updateDrawing(const QRect &changed);
    void syncPicture(QSizeF size);
    QImage paintFirstFrame() const;
    // Takes the frame painted ahead for the current state, or paints the first frame here.
    void ensureFirstFrame();
    // What a first frame is painted for: a frame painted ahead is shown only for the state the
    // paint finds.
    struct FrameKey {
        QSizeF size;
        qreal ratio = 1;
        std::array<double, 3> extents{};
        bool isDark = false;
        bool operator==(const FrameKey &) const = default;
    };
    FrameKey frameKeyNow() const;
    // `painted` as in Tank3DPainter::paintOverCleared.
    static QImage paintFrame(const FrameKey &key, QImage frame, const Tank3DPainter::RowsPainted &painted = {});
    // The opaque part's pixels: the card's colour with the frame's part over it.
    struct InteriorKey {
        QRect rect;
        QColor color;
        bool operator==(const InteriorKey &) const = default;
    };
    std::optional<InteriorKey> interiorKeyNow() const;
    static QImage composeInterior(const InteriorKey &key, const QImage &frame, QImage into);
    // The opaque part's bitmap for `key` at `ratio`, its pixels not set yet (`into` when it fits).
    static QImage interiorImage(const InteriorKey &key, qreal ratio, QImage into);
    // Composes the frame's device rows [top, top + rows) into `into`'s bits, which hold the opaque
    // part of `key` at `ratio`: any thread may compose rows no other one composes.
    static int composeInteriorRows(const InteriorKey &key, qreal ratio, const QImage &frame, int top, int rows,
                                   uchar *into, qsizetype bytesPerLine);
    // Paints `piece`'s part of the opaque part (`area` in its coordinates).
    void paintInterior(const Interior &piece, QPainter &canvas, const QRect &area);
    // Starts painting the first frame of the current state on the pool.
    void paintFrameAhead();
    // Records the drawing of the current state into the picture, unless it is there already.
    void ensurePicture();
    void bake();

    std::array<double, 3> extents_;
    std::optional<QPicture> picture_;
    struct Frames {
        QImage frame;
        QImage interior;
    };
    struct FrameAhead {
        FrameKey key;
        std::optional<InteriorKey> interior;
        QFuture<Frames> frames;
    };
    std::optional<FrameAhead> ahead_;
    // The opaque part of the first frame shown, composed with it on the pool, and for what.
    QImage interiorFrame_;
    std::optional<InteriorKey> interiorFrameKey_;
    mutable QImage spareInterior_;
    QImage image_;
    QImage firstFrame_;
    // The last bitmap shown, kept for the next first frame to paint into.
    mutable QImage spareFrame_;
    QSizeF lastSize_;
    std::array<double, 3> lastExtents_{};
    double lastMargin_ = 0;
    bool lastDark_ = false;
    int generation_ = 0;
    int bakingGeneration_ = 0;
    QTimer bakeTimer_;
    QFutureWatcher<QImage> bakeWatcher_;
    std::optional<qreal> screenRatioOverride_;
    QPointer<common::DashboardListCard> card_;
    // The opaque parts: the band between the rows of the card's rounded corners, and those rows
    // between the corners above and below it. The bitmap composed ahead covers their bounds.
    std::array<Interior *, 3> interior_{};
    QRect interiorRect_;
    QColor interiorColor_;
};

} // namespace features::calculator
