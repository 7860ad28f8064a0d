#pragma once

#include "cloud/cloud_export.h"

#include <QProcessEnvironment>
#include <QString>

namespace cloud {

// What differs between one installation and the next that the back end and the connection to it
// need (the application's own settings are core::InstallationSettings): compiled defaults that run
// on a single machine with no set-up, each overridable by a KORVALINE_* environment variable
// (listed in the README). No default names a real server, account or key.
struct KORVALINE_CLOUD_EXPORT DeploymentSettings {
    enum class SmtpTls { None, StartTls, Tls };

    // Mail server for account e-mails (verification, password reset). An empty host means
    // "no server": the messages go to the outbox folder instead.
    struct Smtp {
        QString host;
        int port = 587;
        QString user;
        QString password;
        QString sender;
        SmtpTls tls = SmtpTls::StartTls;
    };


    QString backendEngine;       // "sqlite"
    // The firm's server (wss://host:port); empty runs the back end in this process.
    QString backendUrl;
    // The SHA-256 fingerprint (hex, colons allowed) of the server's certificate, for a server
    // whose certificate no authority of the system vouches for; empty trusts the system's store.
    QString backendCertSha256;
    QString databasePath;        // the SQLite file
    // Whether a missing folder of the database is made: yes for the per-user default (a first
    // run), no for a configured path, where a missing folder is a drive or share that is not
    // mounted and a new empty database there would hide the real one.
    bool createDatabaseFolder = true;
    Smtp smtp;
    QString outboxDir;
    QString accountLinkBase;     // where the links in account e-mails point

    // Defaults overlaid with the variables of `environment`.
    static DeploymentSettings fromEnvironment(
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The process's settings, read from its environment on first use.
    static const DeploymentSettings &current();

};

} // namespace cloud
