/*
 * Builds the module and asset paths by joining names to the data folder, without checking that
 * they exist, and derives the entry symbol. `entrypoint` stays empty here, which selects the
 * default symbol.
 */
#include "engine/engine_project.h"

#include <QDir>

namespace engine {

EngineProject EngineProject::forDataFolder(const QString &dataFolder, const QStringList &arguments)
{
    const QDir data(dataFolder);
    EngineProject project;
    project.assetsPath = data.filePath(QStringLiteral("assets"));
#if defined(Q_OS_WIN)
    project.applicationModulePath = data.filePath(QStringLiteral("app.dll"));
#else
    project.applicationModulePath = data.filePath(QStringLiteral("app.so"));
#endif
    project.entrypointArguments = arguments;
    return project;
}

QString EngineProject::entrypointSymbol() const
{
    // An entrypoint "kiosk" gives "korvaline_app_kiosk".
    return entrypoint.isEmpty() ? QString::fromLatin1(kDefaultEntrypointSymbol)
                                : QStringLiteral("korvaline_app_") + entrypoint;
}

} // namespace engine
