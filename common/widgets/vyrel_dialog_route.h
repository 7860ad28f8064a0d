#pragma once

#include "common/common_namespace.h"
#include "ui/navigation/app_popup_route.h"

#include <functional>

namespace common {

// The kit's modal dialog: a card centred over a dimmed window, 280 to 560 px wide and as high as
// its body, rising slightly as it fades in.
class VyrelDialogRoute : public AppPopupRoute {
    Q_OBJECT

public:
    static constexpr qreal minWidth = 280;
    static constexpr qreal maxWidth = 560;

    // `body` builds the dialog's contents; it receives the route so its actions can pop it.
    using BodyBuilder = std::function<QWidget *(VyrelDialogRoute *route)>;

    explicit VyrelDialogRoute(BodyBuilder body, bool barrierDismissible = true,
                              QObject *parent = nullptr);

    // Pops this route with `value` (an action's answer).
    void close(const QVariant &value = QVariant());

    static QRectF dialogRect(const QSizeF &area, const QSizeF &bodyHint, qreal value);

protected:
    QWidget *buildContent(QWidget *layer) override;
    void layoutContent(const QSize &area, qreal value) override;

private:
    BodyBuilder body_;
};

} // namespace common
