#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QAbstractButton>

namespace features::orders {

// A compact outline button of the orders toolbar: a leading icon, a one-line label cut with an
// ellipsis, and a trailing chevron. The status filter and the assembly plan link are both drawn
// as list filter triggers.
class OrdersToolbarTrigger : public QAbstractButton {
    Q_OBJECT

public:
    OrdersToolbarTrigger(AppIconData leadingIcon, AppIconData trailingIcon, QWidget *parent = nullptr);
    // A square button that shows its icon alone; its text is only its accessible name.
    static OrdersToolbarTrigger *iconOnly(AppIconData icon, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIconData leading_;
    AppIconData trailing_;
    bool iconOnly_ = false;
    bool hovered_ = false;
};

} // namespace features::orders
