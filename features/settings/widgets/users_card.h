#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QAbstractButton>

#include <functional>

namespace features::settings {

// One user on the users list: an inactive badge when it applies, the name, the e-mail address,
// the role badges and the avatar at the right. Only an editable row (one with a tap action)
// reacts to a tap and shows a chevron.
class UsersCard : public QAbstractButton {
    Q_OBJECT

public:
    UsersCard(const auth::AppUser &user, bool showInactive, std::function<void()> onTap, bool showDivider,
              QWidget *parent = nullptr);

    const auth::AppUser &user() const { return user_; }
    bool isEditable() const { return static_cast<bool>(onTap_); }
    bool showsInactive() const { return showInactive_; }
    // The translation keys of the role badges, in order.
    QStringList badgeKeys() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    auth::AppUser user_;
    bool showInactive_;
    std::function<void()> onTap_;
    bool showDivider_;
    QStringList badgeKeys_;
};

} // namespace features::settings
