#pragma once

#include "plugins/api/share_channel.h"
#include "plugins/share/share_export.h"

#include <QPointer>
#include <QWidget>

namespace engine {
class PluginRegistrar;
}

namespace plugins {

class KORVALINE_SHARE_PLUGIN_EXPORT SaveCopyShare : public ShareChannel {
public:
    explicit SaveCopyShare(QWidget *parent);
    ShareResult shareFiles(const QStringList &paths, const QString &subject) override;

    // Copies `source` to `target`, replacing an older file there; false leaves nothing half-copied.
    static bool copyReplacing(const QString &source, const QString &target);

private:
    QPointer<QWidget> parent_;
};

} // namespace plugins

extern "C" KORVALINE_SHARE_PLUGIN_EXPORT void RegisterSharePlugin(engine::PluginRegistrar *registrar);
