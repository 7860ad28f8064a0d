#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <stdexcept>

namespace features::auth {

// A native channel method failed; `code` is the platform's own code ("already_exists", ...).
class PlatformChannelException : public std::runtime_error {
public:
    PlatformChannelException(QString code, QString message);

    const QString &code() const { return code_; }
    const QString &message() const { return message_; }

private:
    QString code_;
    QString message_;
};

} // namespace features::auth
