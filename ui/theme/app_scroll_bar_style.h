#pragma once

#include "ui/ui_namespace.h"

#include <QProxyStyle>
#include <QRect>

namespace ui {

// The platform's style with the scroll bars drawn as the desktop draws them: a rounded handle
// that stands out from a quiet track (darker than the track in the light theme, lighter in the
// dark one), in the theme's colours. The toolkit's portable style paints the handle lighter than
// its track whatever the ground, which reads upside down on the light theme's pages.
class AppScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes ownership of `base` (the platform's own style when null).
    explicit AppScrollBarStyle(QStyle *base = nullptr);

    // Wraps the application's style once; later calls keep the wrapper.
    static void install();

    // A vertical bar whose top lies under a page's glass header starts below it: its arrow and
    // its handle at the top stay in sight and within reach.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace ui
