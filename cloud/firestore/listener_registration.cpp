/*
 * Gives a listener's id back to the client's hub once; a repeated remove(), or a client already
 * gone, does nothing.
 */
#include "cloud/firestore/listener_registration.h"

#include "cloud/firestore/firestore_client.h"

namespace cloud {

ListenerRegistration::ListenerRegistration(std::weak_ptr<FirestoreClient> client, int id)
    : client_(std::move(client))
    , id_(id)
{
}

void ListenerRegistration::remove()
{
    if (const auto client = client_.lock())
        client->hub().remove(id_);
    client_.reset();
}

} // namespace cloud
