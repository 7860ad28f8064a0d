#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// Holds a form card at the top centre of the space it gets, never wider than `maxWidth` (520 px
// in every form), so forms stay readable on wide windows.
class FormCardWidthLimiter : public QWidget {
    Q_OBJECT

public:
    explicit FormCardWidthLimiter(QWidget *child, int maxWidth = 520, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    int maxWidth() const { return maxWidth_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeChild();
    int childHeightFor(int width) const;
    QWidget *child_;
    int maxWidth_;
};

} // namespace common
