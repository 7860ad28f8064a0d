/*
 * Nests a sheet's body in its wrappers and works out how high the scrolling part may get. The
 * padding goes either inside the scroll, so that it moves with the body, or around it, and the
 * optional chrome comes outermost. Callers first derive options from the kind of sheet and its
 * window, then pass them with the body to appShrinkWrappedSheetBody.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"

#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"

#include <QSizeF>
#include <QVBoxLayout>

namespace common {

namespace {

constexpr int kPadding = 16;
constexpr qreal kBottomSheetRatio = 0.9;

QWidget *padded(QWidget *content, bool topAligned)
{
    auto *padded = new QWidget;
    auto *layout = new QVBoxLayout(padded);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(content);
    // The stretch takes the spare height, so the content stays at its own height at the top.
    if (topAligned)
        layout->addStretch(1);
    return padded;
}

} // namespace

QWidget *appShrinkWrappedSheetBody(QWidget *body, const AppShrinkWrappedSheetBodyOptions &options)
{
    QWidget *inner = options.padInsideScroll ? padded(body, false) : body;
    auto *scroll = new AppSheetShrinkWrapScroll(inner, options.maxHeight);
    if (!options.scrollObjectName.isEmpty())
        scroll->setObjectName(options.scrollObjectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll view fills its content's background; the sheet's own surface shows instead.
    inner->setAutoFillBackground(false);
    // The scroll is handed out separately because the returned widget may be a wrapper around it.
    if (options.scroll)
        *options.scroll = scroll;
    if (options.padInsideScroll)
        return options.chrome ? new AppAdaptiveSheetBodyChrome(scroll) : static_cast<QWidget *>(scroll);
    return appPaddedSheetBody(scroll, options.topAligned, options.chrome);
}

AppShrinkWrappedSheetBodyOptions appAdaptiveSheetBodyOptions(const QWidget *sheetContext, bool side, qreal unboundedMaxHeight,
                                                             const QString &scrollObjectName)
{
    AppShrinkWrappedSheetBodyOptions options;
    // A side sheet keeps maxHeight empty, so its scroll has no ceiling of its own.
    if (!side)
        options.maxHeight = appBottomSheetScrollMaxHeight(sheetContext, unboundedMaxHeight);
    options.scrollObjectName = scrollObjectName;
    options.topAligned = side;
    return options;
}

QWidget *appPaddedSheetBody(QWidget *content, bool topAligned, bool chrome)
{
    QWidget *framed = padded(content, topAligned);
    return chrome ? new AppAdaptiveSheetBodyChrome(framed) : framed;
}

qreal appBottomSheetScrollMaxHeight(const QWidget *sheetContext, qreal unbounded)
{
    const QWidget *window = sheetContext ? sheetContext->window() : nullptr;
    if (!window || window->height() <= 0)
        return unbounded;
    // The ceiling covers the whole padded body while the result limits the scroll alone, so both
    // paddings come off: a ceiling of 720 px leaves 688 px for the scroll.
    return AppAdaptiveVyrelSheet::bottomSheetMaxHeight(QSizeF(window->size()), 0, kBottomSheetRatio) - 2 * kPadding;
}

} // namespace common
