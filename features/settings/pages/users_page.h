#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace common { class SettingsSingleColumnPageBody; }

namespace features::settings {

class UsersCard;

// The tenant's users with their roles and activation, leading to the user form. Read-only for
// anyone but a manager: no row opens and there is no add button. The list is the shared live
// list of `UsersController`; the page only shows it.
class UsersPage : public QWidget {
    Q_OBJECT

public:
    explicit UsersPage(bool readOnly, QWidget *parent = nullptr);
    ~UsersPage() override;

    bool isReadOnly() const { return readOnly_; }
    // The rows on screen, in list order.
    QList<UsersCard *> cards() const;
    bool showsSkeleton() const;
    bool showsEmptyText() const;
    QWidget *addButton() const { return addButton_; }

    // Pushes the user form (none: create mode) and, once it closes in any way, reloads the list.
    QCoro::Task<void> openUserForm(std::optional<auth::AppUser> user);

private:
    void rebuild();

    bool readOnly_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    QWidget *addButton_ = nullptr;
};

} // namespace features::settings
