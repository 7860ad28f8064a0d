#include "core/utils/state_error.h"

StateError::StateError(const QString &message)
    : std::logic_error(message.toStdString())
{
}
