#pragma once

#include "plugins/api/plugins_export.h"

#include <QString>
#include <QStringList>

namespace plugins {

enum class ShareResult { success, dismissed, unavailable };

// On the desktop, sharing saves a copy where the user chooses and opens its folder.
class KORVALINE_PLUGIN_API_EXPORT ShareChannel {
public:
    virtual ~ShareChannel();
    virtual ShareResult shareFiles(const QStringList &paths, const QString &subject) = 0;
};

} // namespace plugins
