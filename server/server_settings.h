#pragma once

#include "cloud/deployment_settings.h"

#include <QProcessEnvironment>
#include <QString>

namespace server {

// What korvaline-server reads at start: the firm's back-end settings (accounts' mail, the root
// administrator) as the application reads them, and where the server listens and keeps its
// certificate, key and database. Every value comes from a KORVALINE_* variable (see the README).
struct ServerSettings {
    static constexpr quint16 kDefaultPort = 7443;

    cloud::DeploymentSettings deployment;
    QString certificatePath; // KORVALINE_SERVER_CERT, PEM
    QString keyPath;         // KORVALINE_SERVER_KEY, PEM, readable by the server's user only
    quint16 port = kDefaultPort; // KORVALINE_SERVER_PORT; 0 picks a free port (tests)
    QString databasePath;    // KORVALINE_SERVER_DATABASE
    // Defaults (beside the database: server-cert.pem, server-key.pem) overlaid with `environment`.
    // Throws std::invalid_argument with a message for the operator on an unusable value.
    static ServerSettings fromEnvironment(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

} // namespace server
