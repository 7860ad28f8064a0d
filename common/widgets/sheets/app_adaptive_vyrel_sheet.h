#pragma once

#include "common/common_namespace.h"

#include <QFuture>
#include <QSizeF>
#include <QVariant>

#include <functional>

class QWidget;

namespace common {

// Every modal surface that is not a plain message opens through here: in a window wider than
// tall it slides in from the right as a side sheet of bounded width, otherwise it rises from
// the bottom as a sheet of bounded height.
class AppAdaptiveVyrelSheet {
public:
    // Builds the sheet's content; `sheetContext` is a widget inside the sheet.
    using Builder = std::function<QWidget *(QWidget *sheetContext)>;

    static constexpr qreal sideSheetMinWidth = 320;
    static constexpr qreal sideSheetMaxWidth = 420;
    static constexpr qreal sideSheetWidthFactor = 0.46;
    static constexpr qreal cornerRadius = 18;

    // Pushes a sheet on the navigator nearest to `context`; completes with the value the
    // content pops it with, or an invalid QVariant when dismissed.
    static QFuture<QVariant> show(QWidget *context, Builder builder,
                                  qreal bottomSheetMainAxisMaxRatio = 0.9);

    // Landscape (strictly wider than tall) gets the side sheet; a square window is portrait.
    static bool isSideSheet(const QWidget *context);
    static bool isSideSheetFor(const QSizeF &window);
    static qreal resolveSideSheetWidth(qreal windowWidth);
    // The highest a bottom sheet may be: what the keyboard leaves of the window, times `ratio`.
    static qreal bottomSheetMaxHeight(const QSizeF &window, qreal keyboardInset, qreal ratio);
};

} // namespace common
