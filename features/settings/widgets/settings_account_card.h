#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::settings {

// The signed-in user at the top of the settings home: name, address, the edit link and the
// avatar. A tap opens the user's own form.
class SettingsAccountCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 88;
    static constexpr qreal kAvatarSize = 84;

    explicit SettingsAccountCard(auth::AppUser user, QWidget *parent = nullptr);

    const auth::AppUser &user() const { return user_; }
    QLabel *nameLabel() const { return name_; }
    QLabel *emailLabel() const { return email_; }
    bool isTappable() const;
    void open();

private:
    auth::AppUser user_;
    QLabel *name_;
    QLabel *email_;
};

} // namespace features::settings
