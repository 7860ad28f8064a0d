#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::offers {

class DiscountRequestManagerPickerService {
public:
    // The root users and managers among `users` other than the requester, by name then e-mail.
    static QList<auth::AppUser> eligibleManagers(const auth::AppUser &requester, const QList<auth::AppUser> &users);
};

} // namespace features::offers
