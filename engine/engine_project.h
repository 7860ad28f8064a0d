#pragma once

#include "engine/engine_export.h"

#include <QString>
#include <QStringList>

namespace engine {

// What the host hands the engine: where the module and its assets live, and what to call.
struct KORVALINE_ENGINE_EXPORT EngineProject {
    QString assetsPath;
    QString applicationModulePath;
    // Empty means the module's default entry point.
    QString entrypoint;
    QStringList entrypointArguments;

    // The project folder "data" (beside the executable, by convention) with its fixed layout.
    static EngineProject forDataFolder(const QString &dataFolder, const QStringList &arguments);

    // The exported symbol the engine resolves for `entrypoint`.
    QString entrypointSymbol() const;
};

// The symbol of the module's default entry point.
inline constexpr const char *kDefaultEntrypointSymbol = "korvaline_app_main";

} // namespace engine
