#include "core/utils/format_exception.h"

FormatException::FormatException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}
