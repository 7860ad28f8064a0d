#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// The local preferences file could not be read, moved aside or written. Callers of the settings
// store and of the tenant context let it propagate: losing a preference silently would be worse
// than telling the user.
class LocalPreferencesException : public std::runtime_error {
public:
    explicit LocalPreferencesException(const QString &message);

    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace core
