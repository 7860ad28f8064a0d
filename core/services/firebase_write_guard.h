#pragma once

#include <QCoroTask>

namespace core {

// Awaited before a remote write instead of the plain connectivity guard: the same check, but a
// refusal says that the change was not saved (FirebaseWriteBlockedException), so the user is
// told even when nobody catches it.
class FirebaseWriteGuard {
public:
    static QCoro::Task<void> requireWriteAccess();
};

} // namespace core
