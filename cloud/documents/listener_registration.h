#pragma once

#include "cloud/cloud_export.h"

#include <memory>

namespace cloud {

class DocumentBackend;

// The handle of a live listener. `remove()` ends it: no callback runs afterwards. Letting the
// handle go out of scope does not end the listener.
class KORVALINE_CLOUD_EXPORT ListenerRegistration {
public:
    ListenerRegistration() = default;
    ListenerRegistration(std::weak_ptr<DocumentBackend> client, int id);

    void remove();

private:
    std::weak_ptr<DocumentBackend> client_;
    int id_ = 0;
};

} // namespace cloud
