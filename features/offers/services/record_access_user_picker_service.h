#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/services/record_access_target.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace features::offers {

// The users that may be added to a record's access list.
class RecordAccessUserPickerService {
public:
    // In the order of `users`: everyone who does not see the record already (not the root, a
    // manager, a viewer of all records, its creator or a user listed) and who may open the
    // record's tab.
    static QList<auth::AppUser> eligibleUsers(const QList<auth::AppUser> &users, const std::optional<QString> &creatorId,
                                              RecordAccessTarget target, const QStringList &grantedIds);
};

} // namespace features::offers
