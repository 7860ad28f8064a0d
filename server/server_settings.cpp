#include "server/server_settings.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace server {

namespace {

QString value(const QProcessEnvironment &environment, const char *name)
{
    return environment.value(QString::fromLatin1(name)).trimmed();
}

} // namespace

ServerSettings ServerSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    ServerSettings s;
    s.deployment = cloud::DeploymentSettings::fromEnvironment(environment);

    s.databasePath = value(environment, "KORVALINE_SERVER_DATABASE");
    if (s.databasePath.isEmpty())
        s.databasePath = s.deployment.databasePath;
    // Whatever the application's own variable says, the server's store is this one file.
    s.deployment.databasePath = s.databasePath;
    s.deployment.createDatabaseFolder = !environment.contains(QStringLiteral("KORVALINE_SERVER_DATABASE"))
                                        && !environment.contains(QStringLiteral("KORVALINE_DATABASE_PATH"));

    const QDir beside = QFileInfo(s.databasePath).absoluteDir();
    s.certificatePath = value(environment, "KORVALINE_SERVER_CERT");
    if (s.certificatePath.isEmpty())
        s.certificatePath = beside.filePath(QStringLiteral("server-cert.pem"));
    s.keyPath = value(environment, "KORVALINE_SERVER_KEY");
    if (s.keyPath.isEmpty())
        s.keyPath = beside.filePath(QStringLiteral("server-key.pem"));

    const QString port = value(environment, "KORVALINE_SERVER_PORT");
    if (!port.isEmpty()) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        if (!ok || number > 65535)
            throw std::invalid_argument("KORVALINE_SERVER_PORT must be a port number (0 to 65535).");
        s.port = quint16(number);
    }
    return s;
}

} // namespace server
