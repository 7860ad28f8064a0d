#pragma once

#include "common/common_namespace.h"

#include <QString>

#include <optional>

class QWidget;

namespace common {

class AppSheetShrinkWrapScroll;

// How a sheet's body sits in its shrink-wrapping scroll.
struct AppShrinkWrappedSheetBodyOptions {
    // The scroll's ceiling; none lets it grow with the content (a side sheet, a short list).
    std::optional<qreal> maxHeight;
    QString scrollObjectName;
    // In a tall side sheet the body sits at the top instead of being spread over the height.
    bool topAligned = false;
    // The adaptive sheet's chrome around the whole; a dialog takes the padded scroll alone.
    bool chrome = true;
    // The padding scrolls with the body instead of framing the scroll.
    bool padInsideScroll = false;
    // Receives the scroll, for a sheet that has to tell it when its content changes height.
    AppSheetShrinkWrapScroll **scroll = nullptr;
};

// The one way a sheet's body is wrapped: a frameless, transparent scroll only as high as the
// body, 16 px of padding around it, and the adaptive sheet's chrome. Returns the outermost widget
// for the sheet's builder.
QWidget *appShrinkWrappedSheetBody(QWidget *body, const AppShrinkWrappedSheetBodyOptions &options = {});

// The usual options of an adaptive sheet's body: in a bottom sheet the scroll stops at the
// window's ceiling (appBottomSheetScrollMaxHeight), in a side sheet the body sits at the top.
AppShrinkWrappedSheetBodyOptions appAdaptiveSheetBodyOptions(const QWidget *sheetContext, bool side, qreal unboundedMaxHeight,
                                                             const QString &scrollObjectName);

// The 16 px padding and the chrome alone, around content that scrolls in its own way.
QWidget *appPaddedSheetBody(QWidget *content, bool topAligned = false, bool chrome = true);

// The ceiling of a bottom sheet's scroll: nine tenths of the window that `sheetContext` sits in,
// less the padding above and below; `unbounded` while the window has no height yet.
qreal appBottomSheetScrollMaxHeight(const QWidget *sheetContext, qreal unbounded);

} // namespace common
