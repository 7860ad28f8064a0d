#pragma once

#include "features/auth/models/account_deletion_eligibility.h"
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace features::auth {

// The impact sheet of one eligibility: its title key and its message, already translated.
struct AccountDeletionImpact {
    QString titleKey;
    QString message;
};

AccountDeletionImpact accountDeletionImpactOf(const AccountDeletionEligibility &eligibility);

// Explains what the deletion takes away; true when the user goes on.
QFuture<bool> showAccountDeletionImpactSheet(QWidget *context, const AccountDeletionEligibility &eligibility);

// The impact sheet, then the password sheet (which tries the password with `attempt`, when
// given, before it closes). The typed password, or none when a sheet was declined or `context`
// left the screen meanwhile.
QCoro::Task<std::optional<QString>> showAccountDeletionFlow(QWidget *context, AccountDeletionEligibility eligibility,
                                                            AccountDeletionAttempt attempt = {});

} // namespace features::auth
