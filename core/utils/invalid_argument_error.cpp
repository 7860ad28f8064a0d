/*
 * Composes the `what()` text and keeps both of its parts for separate reading.
 */
#include "core/utils/invalid_argument_error.h"

namespace core {

// The two-string `arg` substitutes in one pass, so a "%2" inside `name` stays literal.
InvalidArgumentError::InvalidArgumentError(const QString &name, const QString &message)
    : std::invalid_argument(
          QStringLiteral("Invalid argument (%1): %2").arg(name, message).toStdString())
    , name_(name)
    , message_(message)
{
}

} // namespace core
