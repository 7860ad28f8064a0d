/*
 * Ends a listener by id through a weakly held back end, which may already be gone.
 */
#include "cloud/documents/listener_registration.h"

#include "cloud/documents/document_backend.h"

namespace cloud {

ListenerRegistration::ListenerRegistration(std::weak_ptr<DocumentBackend> client, int id)
    : client_(std::move(client))
    , id_(id)
{
}

void ListenerRegistration::remove()
{
    if (const auto client = client_.lock())
        client->removeListener(id_);
    // A second call then does nothing.
    client_.reset();
}

} // namespace cloud
