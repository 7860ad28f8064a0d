/*
 * Keeps the message twice, as UTF-8 for what() and as the original QString.
 */
#include "core/stores/local_preferences_exception.h"

namespace core {

LocalPreferencesException::LocalPreferencesException(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

} // namespace core
