#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QWidget>

#include <functional>

namespace features::parameters {

// A list row that opens its entry when clicked. The press highlight reaches 8 pixels past the
// content on both sides while the content stays aligned with the rows around it.
class ParametersTappableListRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInkOverhang = 8;

    ParametersTappableListRow(std::function<void()> onTap, QWidget *child, QMargins padding = QMargins(),
                              QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> onTap_;
    QWidget *child_;
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace features::parameters
