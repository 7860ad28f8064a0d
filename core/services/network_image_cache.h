#pragma once

#include "core/utils/completer.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>

namespace core {

// Pictures given by address (profile photos), downloaded once and kept: in memory for the
// process and as files in the cache folder across runs. Only http and https addresses are
// fetched; anything else (a local file, a custom scheme) never leaves the avatar's background.
class NetworkImageCache {
public:
    static NetworkImageCache &instance();
    // A new instance on `directory`, dropping what the previous one held in memory (tests).
    static void resetForTesting(const QString &directory);

    // True for an absolute http or https address with a host.
    static bool isLoadableUrl(const QString &url);

    // The picture at `url`, or a null image when the address is not loadable, the download
    // fails or its bytes do not decode. Never fails otherwise.
    QCoro::Task<QImage> load(QString url);

    QString directory() const { return directory_; }

private:
    explicit NetworkImageCache(QString directory);

    QCoro::Task<QImage> fetch(QString url);
    QString fileFor(const QString &url) const;

    QString directory_;
    QNetworkAccessManager manager_;
    QHash<QString, QImage> memory_;
    // One download per address: later callers wait for the one under way.
    QHash<QString, Completer<QImage>> pending_;
};

} // namespace core
