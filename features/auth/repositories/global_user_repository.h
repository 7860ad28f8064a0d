#pragma once

#include "core/models/global_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>

#include <optional>

namespace features::auth {

// The global user records: which tenant each account belongs to, whether it is active, and
// whether it must verify its e-mail address first.
class GlobalUserRepository {
public:
    virtual ~GlobalUserRepository() = default;

    // Merges the record (plus the time of the write); keys it does not hold stay as stored.
    virtual QCoro::Task<void> save(GlobalUser user) = 0;
    // None for a blank uid or a missing record.
    virtual QCoro::Task<std::optional<GlobalUser>> getByAuthUid(QString uid) = 0;
    // Nothing for a blank uid; creates the record when missing.
    virtual QCoro::Task<void> updateIsActive(QString uid, bool isActive) = 0;
    // One entry per distinct non-blank uid; an account whose record is missing, lacks the flag
    // or cannot be read for lack of rights counts as active.
    virtual QCoro::Task<QMap<QString, bool>> getActiveStatusByAuthUids(QStringList uids) = 0;
};

} // namespace features::auth
