#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar.h"

#include "common/widgets/app_snack_bar_host.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QPointer>

#include <memory>
#include <QTimer>

namespace common {

namespace {

// The newest toast, its timer and its close: a removal or timer of an older toast never
// touches them.
struct ToastSlots {
    QPointer<AppSnackBarHost> entry;
    QPointer<QTimer> timer;
    std::function<void()> dismiss;
};

ToastSlots &toastSlots()
{
    static ToastSlots s;
    return s;
}

} // namespace

AppSnackBarHost *AppSnackBar::current()
{
    return toastSlots().entry;
}

void AppSnackBar::show(QWidget *context, const QString &message, AppSnackBarType type)
{
    AppNavigator *navigator = context ? AppNavigator::of(context, true) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator)
        return;

    // Replace any toast on screen at once, without its exit.
    ToastSlots &s = toastSlots();
    if (s.timer) {
        s.timer->stop();
        s.timer->deleteLater();
    }
    s.timer = nullptr;
    s.dismiss = nullptr;
    if (s.entry)
        delete s.entry.data();
    s.entry = nullptr;

    auto self = std::make_shared<QPointer<AppSnackBarHost>>();
    // A tap cancels the newest toast's timer; the removal clears the slots only while this
    // toast is still the newest, and in every case takes this toast away.
    auto dismissStart = [self] {
        ToastSlots &st = toastSlots();
        if (st.entry == *self && st.timer) {
            st.timer->stop();
            st.timer->deleteLater();
            st.timer = nullptr;
        }
    };
    auto removal = [self] {
        ToastSlots &st = toastSlots();
        if (st.entry == *self) {
            st.entry = nullptr;
            st.dismiss = nullptr;
        }
        if (*self)
            (*self)->deleteLater();
    };
    auto *host = new AppSnackBarHost(type, message, dismissStart, removal, navigator);
    *self = host;
    QPointer<AppSnackBarHost> guard(host);
    s.entry = host;
    s.dismiss = [guard] {
        if (guard)
            guard->dismiss();
    };
    navigator->insertOverlay(host);

    auto *timer = new QTimer(navigator);
    timer->setSingleShot(true);
    QPointer<QTimer> timerGuard(timer);
    QObject::connect(timer, &QTimer::timeout, navigator, [guard, timerGuard] {
        ToastSlots &st = toastSlots();
        if (st.entry == guard && st.dismiss)
            st.dismiss();
        if (timerGuard)
            timerGuard->deleteLater();
    });
    timer->start(autoDismissMs);
    s.timer = timer;
}

} // namespace common
