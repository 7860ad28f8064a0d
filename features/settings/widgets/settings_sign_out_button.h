#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

namespace features::settings {

class SettingsNavActionLink;

// The sign-out row of the settings home: busy, and not pressable, while the authentication
// controller is working.
class SettingsSignOutButton : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSignOutButton(QWidget *parent = nullptr);

    SettingsNavActionLink *link() const { return link_; }
    QCoro::Task<void> signOut();

private:
    SettingsNavActionLink *link_;
};

} // namespace features::settings
