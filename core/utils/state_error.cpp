/*
 * The message is stored as UTF-8, which message() decodes again.
 */
#include "core/utils/state_error.h"

namespace core {

StateError::StateError(const QString &message)
    : std::logic_error(message.toStdString())
{
}

} // namespace core
