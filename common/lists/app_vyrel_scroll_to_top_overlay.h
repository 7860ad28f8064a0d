#pragma once

#include "common/common_namespace.h"

#include <QWidget>

class QAbstractScrollArea;
class QAbstractButton;
class QVariantAnimation;

namespace common {

// Floats a round "back to the top" button over a scrolling list once it is scrolled down more
// than 128 px; a press scrolls back to the top in 350 ms.
class AppVyrelScrollToTopOverlay : public QWidget {
    Q_OBJECT

public:
    AppVyrelScrollToTopOverlay(QWidget *content, QAbstractScrollArea *scroller,
                               QWidget *parent = nullptr);

    bool isButtonVisible() const { return visible_; }
    QAbstractButton *button() const { return button_; }
    void scrollToTop();

    static constexpr int kThreshold = 128;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onScroll(int value);
    void placeButton();

    QWidget *content_;
    QAbstractScrollArea *scroller_;
    QAbstractButton *button_;
    QVariantAnimation *appearance_;
    QVariantAnimation *scroll_;
    bool visible_ = false;
};

} // namespace common
