#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar_type.h"
#include "ui/navigation/app_overlay_entry.h"
#include "ui/theme/korvaline_vyrel_theme.h"

#include <functional>

class QVariantAnimation;

namespace common {

// The toast itself: icon, message, the slide in from below and the animated close.
class AppSnackBarHost : public AppOverlayEntry {
    Q_OBJECT

public:
    // A widget with this property set to true is never covered: while it is visible the toast
    // sits above it (the sign-in page's notice of a session ended elsewhere).
    static constexpr const char *keepClearProperty = "korvalineKeepClearOfToasts";

    // `onDismissStart` runs when the animated close begins, `onRemove` when it has ended.
    AppSnackBarHost(AppSnackBarType type, const QString &message,
                    std::function<void()> onDismissStart, std::function<void()> onRemove,
                    QWidget *parent = nullptr);

    QRect geometryIn(const QSize &area) const override;
    QRectF toastRectIn(const QSizeF &area) const;
    qreal toastHeightFor(qreal width) const;

    void dismiss();
    bool isDismissing() const { return dismissing_; }
    const QString &message() const { return message_; }
    AppSnackBarType type() const { return type_; }
    qreal slideValue() const { return value_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    static constexpr int kShadowMargin = 28;

    void relayout();
    // How far above the bottom edge of `area` the visible widgets to keep clear reach.
    qreal keptClearHeight(const QSizeF &area) const;

    AppSnackBarType type_;
    QString message_;
    std::function<void()> onDismissStart_;
    std::function<void()> onRemove_;
    QVariantAnimation *controller_;
    qreal value_ = 0;
    bool dismissing_ = false;
};

} // namespace common
