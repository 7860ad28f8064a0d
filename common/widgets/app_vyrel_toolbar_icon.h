#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_duziva.h"

namespace common {

// A glyph of a list toolbar. On desktops it sits 1 px higher so that it lines up optically with
// the toolbar's text.
class AppVyrelToolbarIcon : public QWidget {
    Q_OBJECT

public:
    AppVyrelToolbarIcon(const AppIconData &icon, qreal size, QWidget *parent = nullptr);

    static qreal verticalShift();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIconData icon_;
    qreal size_;
};

} // namespace common
