#pragma once

#include "common/common_namespace.h"

#include <QAbstractButton>

#include <functional>

namespace common {

// A 44 px outline row for sheet lists: its child (a row of texts) stretched across the button,
// content aligned to the start.
class AppSheetOutlinedTapRow : public QAbstractButton {
    Q_OBJECT

public:
    AppSheetOutlinedTapRow(std::function<void()> onTap, QWidget *child, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hovered_ = false;
};

} // namespace common
