#pragma once

#include "features/auth/domain/active_session.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace features::settings {

// The user form's session card: the target's seat (status, last seen, device, system, IP, app
// version), live while the card exists. Only a manager or the root watches anyone's seat.
class UserFormSessionCard : public QWidget {
    Q_OBJECT

public:
    explicit UserFormSessionCard(QWidget *parent = nullptr);
    ~UserFormSessionCard() override;

    // Starts the live watch of the target's seat when the actor is a manager or the root; stops
    // any earlier watch. Without a session repository shows no session.
    void startWatching(const std::optional<auth::AppUser> &actor, const auth::AppUser &target);

    bool isLoading() const { return loading_; }
    const std::optional<auth::ActiveSession> &session() const { return session_; }
    // The value shown in the row of `labelKey` (such as "user_session_device").
    QString valueText(const QString &labelKey) const;

signals:
    void sessionChanged();

private:
    void applySession(bool loading, std::optional<auth::ActiveSession> session);
    void relabel();

    bool loading_ = false;
    std::optional<auth::ActiveSession> session_;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace features::settings
