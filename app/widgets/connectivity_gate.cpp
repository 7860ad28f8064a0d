/*
 * Shows or hides a blocking layer over the navigator according to the network controller's state.
 * Each stateChanged signal leads to refresh(), which reads the whole state afresh, updates the
 * overlay if it exists and builds it when it is first to be shown. While shown, the gate raises
 * itself and takes the focus, so that the back keys reach its event() and are dropped. The
 * overlay's retry button goes back to the controller, whose next signal updates the gate.
 */
#include "app/app_namespace.h"
#include "app/widgets/connectivity_gate.h"

#include "app/widgets/connectivity_blocking_overlay.h"
#include "core/services/network_controller.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "ui/navigation/app_navigator.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace app {

ConnectivityGate *ConnectivityGate::attach(AppNavigator *navigator)
{
    auto *gate = new ConnectivityGate(navigator);
    navigator->insertOverlay(gate);
    // The signal reports only later changes, so the state at this moment is applied by hand, once
    // the gate is in the navigator.
    gate->refresh();
    return gate;
}

ConnectivityGate::ConnectivityGate(QWidget *parent)
    : AppOverlayEntry(parent)
{
    setObjectName(QStringLiteral("ConnectivityGate"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    NetworkController &network = NetworkController::instance();
    network.bind();
    connect(&network, &NetworkController::stateChanged, this, &ConnectivityGate::refresh);
}

bool ConnectivityGate::isOverlayShown() const
{
    return isVisible();
}

ConnectivityBlockingOverlay *ConnectivityGate::overlay()
{
    // Built when first needed: the gate is attached before the first frame, and laying out the
    // overlay's texts would match their fonts then for a screen that is usually never shown.
    if (!overlay_) {
        overlay_ = new ConnectivityBlockingOverlay(
            [] { DetachedTask::start(NetworkController::instance().retryBlockedState()); }, this);
        layout()->addWidget(overlay_);
        overlay_->show();
        // A new overlay is filled here, since refresh() calls setState() only on one that already
        // exists.
        const NetworkController &network = NetworkController::instance();
        overlay_->setState(network.blockedTitleKey(), network.blockedMessageKey(), network.isChecking(),
                           network.serverAddress());
    }
    return overlay_;
}

void ConnectivityGate::refresh()
{
    const NetworkController &network = NetworkController::instance();
    // Both texts are required: a blocked state with a title key but an empty message key keeps the
    // gate hidden.
    const bool shown = !network.isSplashActive() && network.isBlocked() && !network.blockedTitleKey().isEmpty()
                       && !network.blockedMessageKey().isEmpty();
    if (overlay_)
        overlay_->setState(network.blockedTitleKey(), network.blockedMessageKey(), network.isChecking(),
                           network.serverAddress());
    else if (shown)
        overlay();
    if (shown) {
        show();
        // Puts the gate above siblings that were added or raised since it was last shown.
        raise();
        // Takes the keyboard away from the page below.
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

bool ConnectivityGate::event(QEvent *event)
{
    // The back action (Escape) would pop the page under the overlay: taken here and dropped.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back) {
            event->accept();
            return true;
        }
    }
    return AppOverlayEntry::event(event);
}

} // namespace app
