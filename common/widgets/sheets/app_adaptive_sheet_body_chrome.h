#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The surface of a bottom sheet's body: the theme's background with the two top corners rounded.
// In a side sheet it adds nothing (the sheet page already drew the surface).
class AppAdaptiveSheetBodyChrome : public QWidget {
    Q_OBJECT

public:
    explicit AppAdaptiveSheetBodyChrome(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    bool drawsSurface() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *child_;
};

} // namespace common
