#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

namespace common { class AppShortcutLink; }

namespace features::auth {

// The settings row that deletes the signed-in user's account (or, for the root, the tenant):
// the impact sheet, the password sheet, then the authentication controller's deletion. While it
// runs the row shows a spinner and takes no taps.
class SettingsDeleteAccountButton : public QWidget {
    Q_OBJECT

public:
    explicit SettingsDeleteAccountButton(AppUser user, QWidget *parent = nullptr);

    AppShortcutLink *link() const { return link_; }
    bool isBusy() const { return busy_; }

    // What a tap does; returns when the deletion (or the refusal) is over.
    QCoro::Task<void> run();

private:
    void setBusy(bool busy);

    AppUser user_;
    AppShortcutLink *link_;
    bool busy_ = false;
};

} // namespace features::auth
