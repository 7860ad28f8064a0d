#pragma once

#include "core/utils/completer.h"
#include "core/utils/idle_network_access.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <memory>

namespace core {

// Pictures given by address (profile photos), downloaded once and kept: in memory for the
// process and as files in the cache folder across runs. The address is whatever a user record
// holds, so a download is bounded: only https (also after redirects), at most kMaxBytes, and
// given up after kTimeout on the app clock. Anything else (plain http, a local file, a custom
// scheme) never leaves the avatar's background.
class NetworkImageCache {
public:
    // A profile photo is a 512 × 512 JPEG of a few dozen kilobytes.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::seconds kTimeout{20};

    static NetworkImageCache &instance();
    // A new instance on `directory`, dropping what the previous one held in memory (tests);
    // `trusted` are certificates its downloads accept besides the system's (a loopback server's).
    static void resetForTesting(const QString &directory, const QList<QSslCertificate> &trusted = {});

    // True for an absolute https address with a host.
    static bool isLoadableUrl(const QString &url);

    // The picture at `url`, or a null image when the address is not loadable, the download
    // fails, is too large or too slow, or its bytes do not decode. Never fails otherwise.
    QCoro::Task<QImage> load(QString url);

    QString directory() const { return directory_; }

private:
    NetworkImageCache(QString directory, QList<QSslCertificate> trusted);

    QCoro::Task<QImage> fetch(QString url);
    QString fileFor(const QString &url) const;

    QString directory_;
    QList<QSslCertificate> trusted_;
    // The photos come in a burst when a list of people first shows, then are read from disk.
    IdleNetworkAccess network_;
    QHash<QString, QImage> memory_;
    // One download per address: later callers wait for the one under way.
    QHash<QString, Completer<QImage>> pending_;
};

} // namespace core
