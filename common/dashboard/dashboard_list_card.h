#pragma once

#include "common/common_namespace.h"
#include "ui/theme/box_decoration.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {

// The card of list screens and detail sections: the card fill with 18 px corners (and its thin
// border unless told otherwise), the child stretched to the full width.
// With a tap action the whole card is pressable (Enter too).
class DashboardListCard : public QWidget {
    Q_OBJECT

public:
    DashboardListCard(QWidget *child, std::function<void()> onTap = {},
                      QMargins innerInsets = QMargins(), std::optional<BoxDecoration> decoration = {},
                      bool withBorder = true, QWidget *parent = nullptr);

    // The card's look in the current theme, unless one was given.
    BoxDecoration decoration() const;
    QWidget *child() const { return child_; }
    bool isTappable() const { return static_cast<bool>(onTap_); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *child_;
    std::function<void()> onTap_;
    std::optional<BoxDecoration> decoration_;
    bool withBorder_;
};

} // namespace common
