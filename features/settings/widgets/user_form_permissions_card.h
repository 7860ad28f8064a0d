#pragma once

#include "features/auth/domain/user_form_permissions.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common {
class AppSwitchRow;
}

namespace features::settings {

// The switches of the user form's permissions card, in their order on the card.
enum class UserFormPermissionFlag {
    isManager,
    viewAllRecords,
    viewFinancialRecords,
    createQuotes,
    createOrders,
    approveOrders,
    enterProductionStages,
    enterAssemblyAndDelivery,
};

// One switch of the permissions card: the title, its grey description and the switch.
class UserFormPermissionSwitch : public QWidget {
    Q_OBJECT

public:
    UserFormPermissionSwitch(UserFormPermissionFlag flag, bool value, std::function<void(bool)> onChanged,
                             QWidget *parent = nullptr);

    UserFormPermissionFlag flag() const { return flag_; }
    common::AppSwitchRow *row() const { return row_; }

private:
    UserFormPermissionFlag flag_;
    common::AppSwitchRow *row_;
};

// The user form's permissions: the manager switch, and while it is off the seven permissions.
// A change is worked out with the switches' dependencies and handed to the form.
class UserFormPermissionsCard : public QWidget {
    Q_OBJECT

public:
    UserFormPermissionsCard(auth::UserFormPermissions permissions,
                            std::function<void(const auth::UserFormPermissions &)> onChanged,
                            QWidget *parent = nullptr);

    void setPermissions(const auth::UserFormPermissions &permissions);
    const auth::UserFormPermissions &permissions() const { return permissions_; }
    // The switches shown, in order.
    QList<UserFormPermissionSwitch *> switches() const;
    UserFormPermissionSwitch *switchFor(UserFormPermissionFlag flag) const;

    // The flags after one switch changed: a manager holds everything; financial records need all
    // records; orders need quotes, and quotes off takes orders with it.
    static auth::UserFormPermissions toggled(const auth::UserFormPermissions &permissions, UserFormPermissionFlag flag,
                                             bool on);
    static bool valueOf(const auth::UserFormPermissions &permissions, UserFormPermissionFlag flag);

private:
    void rebuild();

    auth::UserFormPermissions permissions_;
    std::function<void(const auth::UserFormPermissions &)> onChanged_;
    QWidget *rows_ = nullptr;
};

} // namespace features::settings
