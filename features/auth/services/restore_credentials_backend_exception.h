#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <stdexcept>

namespace features::auth {

// The restore-credential functions answered with something unusable. Its text form is
// "RestoreCredentialsBackendException: " followed by the message.
class RestoreCredentialsBackendException : public std::runtime_error {
public:
    explicit RestoreCredentialsBackendException(const QString &message);

    const QString &message() const { return message_; }
    QString toString() const;

private:
    QString message_;
};

} // namespace features::auth
