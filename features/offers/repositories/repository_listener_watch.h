#pragma once

#include "cloud/documents/listener_registration.h"
#include "features/features_namespace.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace features::offers {

// One back-end listener that lives in a watch's cancel action: the watch ends it, and so does the
// back end when it stops answering.
struct RepositoryListenerWatch {
    std::shared_ptr<bool> active = std::make_shared<bool>(true);
    std::optional<cloud::ListenerRegistration> registration;

    void end()
    {
        *active = false;
        if (registration)
            registration->remove();
        registration.reset();
    }

    // Waits until the back end may be listened to; false, and the watch ended, when access was
    // refused or the watch was cancelled while it waited.
    static QCoro::Task<bool> admit(std::shared_ptr<RepositoryListenerWatch> watch);
};

} // namespace features::offers
