/*
 * Builds the not-saved sentence once, at construction, and keeps its UTF-8 bytes as the storage
 * behind what(), whose pointer is valid only while the exception lives.
 */
#include "core/services/firebase_write_blocked_exception.h"

#include "core/services/backend_outage.h"

namespace core {

FirebaseWriteBlockedException::FirebaseWriteBlockedException()
    : message_(BackendOutage::changeNotSavedText().toUtf8())
{
}

const char *FirebaseWriteBlockedException::what() const noexcept
{
    return message_.constData();
}

} // namespace core
