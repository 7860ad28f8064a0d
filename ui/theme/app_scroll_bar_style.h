#pragma once

#include "ui/ui_namespace.h"

#include <QProxyStyle>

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

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace ui
