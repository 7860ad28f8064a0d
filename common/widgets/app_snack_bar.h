#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar_type.h"

#include <QString>

class QWidget;

namespace common {

class AppSnackBarHost;

// The application's one toast: a short, already translated message at the bottom of the
// window, one at a time, closing itself after 4 seconds or when tapped.
class AppSnackBar {
public:
    static constexpr int autoDismissMs = 4000;

    // Shows `message` in the root navigator of `context` (or the application's navigator when
    // `context` is null). Nothing happens when there is no navigator to show it in.
    static void show(QWidget *context, const QString &message, AppSnackBarType type);

    // The toast on screen, or null.
    static AppSnackBarHost *current();
};

} // namespace common
