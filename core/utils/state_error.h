#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// Something was used before the state it needs exists: Firebase before its initialisation, a
// tenant path before a tenant is known. The message says what to do first.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace core
