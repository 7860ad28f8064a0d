/*
 * Keeps the message as UTF-8, which `message()` decodes back to a QString.
 */
#include "core/utils/format_exception.h"

namespace core {

FormatException::FormatException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace core
