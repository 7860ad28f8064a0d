#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// An argument was refused: `name()` is the parameter, `message()` why. The text reads
// "Invalid argument (name): message".
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const QString &name, const QString &message);

    const QString &name() const noexcept { return name_; }
    const QString &message() const noexcept { return message_; }

private:
    QString name_;
    QString message_;
};

} // namespace core
