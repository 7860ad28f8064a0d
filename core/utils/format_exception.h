#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// Stored data did not have the shape its reader expects (a field of the wrong type, a value
// that cannot be parsed). The message names what was wrong.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace core
