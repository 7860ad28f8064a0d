#pragma once

#include "plugins/api/plugins_export.h"

#include <QUrl>

namespace plugins {

class KORVALINE_PLUGIN_API_EXPORT UrlLauncherChannel {
public:
    virtual ~UrlLauncherChannel();
    virtual bool canLaunch(const QUrl &url) const = 0;
    // Opens web, mail and telephone links and local files with the system's default application.
    virtual bool launch(const QUrl &url) = 0;
};

} // namespace plugins
