#pragma once

#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "ui/navigation/app_popup_route.h"

namespace common {

class AppAdaptiveSheetPage;

// The route of an adaptive sheet. Its content widget is built once and kept when the window
// crosses the square ratio, so typed text and scroll positions survive the change of layout.
class AppAdaptiveSheetRoute : public AppPopupRoute {
    Q_OBJECT

public:
    static constexpr int enterDuration = 200;
    static constexpr int exitDuration = 150;

    AppAdaptiveSheetRoute(AppAdaptiveVyrelSheet::Builder builder, bool barrierDismissible,
                          qreal bottomSheetMainAxisMaxRatio, QObject *parent = nullptr);

    qreal ratio() const { return ratio_; }
    // The content the builder made.
    QWidget *sheetContent() const;
    bool isSide() const { return side_; }
    // Places the sheet anew for its content's current height; for content that grows or
    // shrinks while the sheet is open.
    void relayout();

    static QRectF sheetRect(const QSizeF &area, qreal contentHeight, qreal ratio, qreal value,
                            bool closing);

protected:
    QWidget *buildContent(QWidget *layer) override;
    void layoutContent(const QSize &area, qreal value) override;

private:
    AppAdaptiveVyrelSheet::Builder builder_;
    qreal ratio_;
    AppAdaptiveSheetPage *page_ = nullptr;
    bool side_ = true;
};

} // namespace common
