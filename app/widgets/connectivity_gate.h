#pragma once

#include "app/app_namespace.h"
#include "ui/navigation/app_overlay_entry.h"

#include <QPointer>

namespace ui { class AppNavigator; }

namespace app {

class ConnectivityBlockingOverlay;

// Lies over every route of the application's navigator and, while the back end is blocked (and
// the splash screen is not on screen), shows the blocking overlay there and refuses the back
// action. It follows the network controller, the theme and the language.
class ConnectivityGate : public AppOverlayEntry {
    Q_OBJECT

public:
    // Puts a gate over `navigator`'s routes and binds the network controller.
    static ConnectivityGate *attach(AppNavigator *navigator);

    bool isOverlayShown() const;
    // The overlay, built on first use.
    ConnectivityBlockingOverlay *overlay();

protected:
    bool event(QEvent *event) override;

private:
    explicit ConnectivityGate(QWidget *parent);
    void refresh();

    ConnectivityBlockingOverlay *overlay_ = nullptr;
};

} // namespace app
