#pragma once

#include "features/auth/controllers/change_password_controller.h"
#include "features/auth/pages/auth_page.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

class ChangePasswordForm;

// Hosts the change-password form on a page of its own for the signed-in user, and tells the
// outcome: a confirmation that closes the page, or the failure with the fields kept.
class ChangePasswordPage : public AuthPage {
    Q_OBJECT

public:
    explicit ChangePasswordPage(ChangePasswordController controller = ChangePasswordController(), QWidget *parent = nullptr);
    ~ChangePasswordPage() override;

    // Pushes the page onto the navigator of `context`.
    static void open(QWidget *context);

    ChangePasswordForm *form() const { return form_; }

private:
    void refreshCanSubmit();
    void submit();
    QCoro::Task<void> change(QString currentPassword, QString newPassword);

    ChangePasswordController controller_;
    ChangePasswordForm *form_ = nullptr;
};

} // namespace features::auth
