#pragma once

#include "app/app_namespace.h"

#include <QColor>

class QLabel;
class QWidget;

namespace app {

// Fixed looks and timings of the splash screen.
class SplashConstants {
public:
    static constexpr int kLogoTitleGap = 24;
    static constexpr int kTitleContentGap = 48;
    static constexpr int kIndicatorStatusGap = 16;
    static constexpr int kNoticeGap = 16;
    static constexpr int kNoticeMessageButtonGap = 12;
    // Wide enough for a database path in the home folder on one line.
    static constexpr int kStartFailureNoticeMaxWidth = 560;
    static constexpr int kIndicatorSize = 20;
    static constexpr qreal kTitlePointSize = 22;
    static constexpr qreal kStatusPointSize = 12;
    static constexpr qreal kNoticePointSize = 12;

    // A notice's shared look on `notice`: the message in the notice font and the muted text
    // colour, above its one action, centred.
    static void arrangeNotice(QWidget *notice, QLabel *message, QWidget *action);
};

} // namespace app
