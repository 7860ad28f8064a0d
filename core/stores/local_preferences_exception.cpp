#include "core/stores/local_preferences_exception.h"

LocalPreferencesException::LocalPreferencesException(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}
