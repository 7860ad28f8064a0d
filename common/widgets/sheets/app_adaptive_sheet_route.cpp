/*
 * Builds the sheet's page once and computes its rectangle from the area, the content's height and
 * the animation value. Every placement goes through layoutContent, which picks the mode anew,
 * measures the content and hands the numbers to the static sheetRect. A size request from the page
 * and relayout() take that same path with the current animation value, so a sheet that changes
 * height in mid-slide keeps its progress.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_sheet_route.h"

#include "common/widgets/sheets/app_adaptive_sheet_page.h"
#include "ui/application/app_error_handler.h"
#include "ui/theme/app_ui_color_constants.h"

#include <QEasingCurve>

namespace common {

AppAdaptiveSheetRoute::AppAdaptiveSheetRoute(AppAdaptiveVyrelSheet::Builder builder,
                                             bool barrierDismissible,
                                             qreal bottomSheetMainAxisMaxRatio, QObject *parent)
    : AppPopupRoute(AppUiColorConstants::sheetScrim(), barrierDismissible, enterDuration,
                    exitDuration, parent)
    , builder_(std::move(builder))
    , ratio_(bottomSheetMainAxisMaxRatio)
{
}

QWidget *AppAdaptiveSheetRoute::sheetContent() const
{
    return page_ ? page_->content() : nullptr;
}

QWidget *AppAdaptiveSheetRoute::buildContent(QWidget *layer)
{
    page_ = new AppAdaptiveSheetPage(layer);
    side_ = AppAdaptiveVyrelSheet::isSideSheetFor(QSizeF(layer->window()->size()));
    page_->setSide(side_);
    connect(page_, &AppAdaptiveSheetPage::contentSizeRequested, this, [this] {
        // The content can ask for a size before the route has its layer; such a request is
        // dropped.
        if (QWidget *layerWidget = widget())
            layoutContent(layerWidget->size(), animationValue());
    });
    if (builder_)
        page_->setContent(AppErrorHandler::buildOrFallback([this] { return builder_(page_); }));
    return page_;
}

QRectF AppAdaptiveSheetRoute::sheetRect(const QSizeF &area, qreal contentHeight, qreal ratio,
                                        qreal value, bool closing)
{
    const QEasingCurve curve(closing ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    // Halfway through, opening gives 1 - 0.5³ = 0.875 shown and closing gives 0.5³ = 0.125.
    const qreal shown = curve.valueForProgress(qBound<qreal>(0, value, 1));
    if (AppAdaptiveVyrelSheet::isSideSheetFor(area)) {
        const qreal w = AppAdaptiveVyrelSheet::resolveSideSheetWidth(area.width());
        // In an 800x600 area the width is 368, so x runs from 800 (hidden) to 432 (open); at 0.875
        // shown it is 432 + 46 = 478.
        return QRectF(area.width() - w + (1 - shown) * w, 0, w, area.height());
    }
    const qreal maxH = AppAdaptiveVyrelSheet::bottomSheetMaxHeight(area, 0, ratio);
    const qreal h = qMin(contentHeight, maxH);
    // In a 400x800 area with ratio 0.9, content of 1000 is cut to 720 and rests at y = 80.
    return QRectF(0, area.height() - h + (1 - shown) * h, area.width(), h);
}

void AppAdaptiveSheetRoute::relayout()
{
    if (QWidget *layer = widget())
        layoutContent(layer->size(), animationValue());
}

void AppAdaptiveSheetRoute::layoutContent(const QSize &area, qreal value)
{
    if (!page_)
        return;
    side_ = AppAdaptiveVyrelSheet::isSideSheetFor(QSizeF(area));
    page_->setSide(side_);
    const qreal contentHeight = side_ ? area.height() : page_->contentHeightFor(area.width());
    page_->setGeometry(
        sheetRect(QSizeF(area), contentHeight, ratio_, value, isClosing()).toAlignedRect());
}

} // namespace common
