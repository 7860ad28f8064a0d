#pragma once

#include "core/services/firebase_connectivity_blocked_exception.h"

#include <QByteArray>

namespace core {

// A write that was refused because the back end could not be reached. It is a connectivity block
// like any other (callers that catch the block by type still do), but the error handler shows it:
// the user must learn that the change was not saved.
class FirebaseWriteBlockedException : public FirebaseConnectivityBlockedException {
public:
    FirebaseWriteBlockedException();

    const char *what() const noexcept override;

private:
    QByteArray message_;
};

} // namespace core
