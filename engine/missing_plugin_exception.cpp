/*
 * Builds the exception text from the channel name and keeps the name for handlers.
 */
#include "engine/missing_plugin_exception.h"

namespace engine {

MissingPluginException::MissingPluginException(const QString &channel)
    : std::runtime_error(
          QStringLiteral("No implementation found for channel %1").arg(channel).toStdString())
    , channel_(channel)
{
}

} // namespace engine
