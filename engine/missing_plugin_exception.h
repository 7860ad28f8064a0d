#pragma once

#include "engine/engine_export.h"

#include <QString>
#include <stdexcept>

namespace engine {

// Raised when the module calls a channel that no plugin of this host serves. The application's
// error handler knows this type and keeps it away from the user.
class KORVALINE_ENGINE_EXPORT MissingPluginException : public std::runtime_error {
public:
    explicit MissingPluginException(const QString &channel);

    const QString &channel() const noexcept { return channel_; }

private:
    QString channel_;
};

} // namespace engine
