/*
 * Finds the picture for an address in the first place that has it: memory, then the cache folder,
 * then a download. load() turns away unusable addresses and joins callers asking for the same one,
 * while fetch() does the disk and network work. A body is written to disk once it has decoded, and
 * load() remembers non-null pictures alone, so a failed address is tried afresh on the next call.
 */
#include "core/services/network_image_cache.h"

#include "core/utils/time_limited_reply.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QUrl>

namespace core {

namespace {

// Shared by instance() and resetForTesting(). A reset destroys the previous object, so references
// taken from instance() before it must not be used afterwards.
std::unique_ptr<NetworkImageCache> &processCache()
{
    static std::unique_ptr<NetworkImageCache> cache;
    return cache;
}

QString defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("network_images"));
}

bool isHttps(const QUrl &url)
{
    return url.scheme().toLower() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

NetworkImageCache::NetworkImageCache(QString directory, QList<QSslCertificate> trusted)
    : directory_(std::move(directory))
    , trusted_(std::move(trusted))
{
}

NetworkImageCache &NetworkImageCache::instance()
{
    auto &cache = processCache();
    if (!cache)
        cache.reset(new NetworkImageCache(defaultDirectory(), {}));
    return *cache;
}

void NetworkImageCache::resetForTesting(const QString &directory, const QList<QSslCertificate> &trusted)
{
    processCache().reset(new NetworkImageCache(directory, trusted));
}

bool NetworkImageCache::isLoadableUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && !parsed.isRelative() && isHttps(parsed);
}

// The SHA-256 hex digest gives a fixed 64-character name, so no slash or other character of the
// address reaches the file path.
QString NetworkImageCache::fileFor(const QString &url) const
{
    return QDir(directory_).filePath(
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

QCoro::Task<QImage> NetworkImageCache::load(QString url)
{
    if (!isLoadableUrl(url))
        co_return QImage();
    if (const auto held = memory_.constFind(url); held != memory_.constEnd())
        co_return *held;
    if (const auto waiting = pending_.constFind(url); waiting != pending_.constEnd()) {
        Completer<QImage> arrival = *waiting;
        co_return co_await arrival;
    }
    Completer<QImage> arrival;
    pending_.insert(url, arrival);
    const QImage image = co_await fetch(url);
    // The entry goes before the waiters are woken, and the picture is in memory by then, so a call
    // they trigger finds it there.
    pending_.remove(url);
    if (!image.isNull())
        memory_.insert(url, image);
    arrival.complete(image);
    co_return image;
}

QCoro::Task<QImage> NetworkImageCache::fetch(QString url)
{
    QFile kept(fileFor(url));
    // A kept file that is too large or does not decode falls through to the download, which then
    // replaces it.
    if (kept.open(QIODevice::ReadOnly) && kept.size() <= kMaxBytes) {
        const QImage image = QImage::fromData(kept.readAll());
        if (!image.isNull())
            co_return image;
    }
    // Closed before the same path is written below; Windows refuses to replace an open file.
    kept.close();

    QNetworkRequest request{QUrl(url.trimmed())};
    // Redirects are followed only where they never step down from https, so an address cannot
    // be bent into reading something else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!trusted_.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(trusted_);
        request.setSslConfiguration(tls);
    }
    const IdleNetworkAccess::Use network = network_.use();
    const HeldNetworkReply reply(network.manager()->get(request));
    QNetworkReply *raw = reply.get();

    const TimeLimitedReply arrived =
        co_await TimeLimitedReply::await(raw, std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout), kMaxBytes);
    // The scheme is tested again on the final address, after redirects.
    if (!arrived.isFinished() || raw->error() != QNetworkReply::NoError || !isHttps(raw->url())
        || raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return QImage();
    const QByteArray &body = arrived.body;
    const QImage image = QImage::fromData(body);
    if (image.isNull())
        co_return QImage();
    if (QDir().mkpath(directory_)) {
        // QSaveFile puts the file in place on commit(), so an interrupted write leaves no half
        // picture.
        QSaveFile file(kept.fileName());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(body);
            file.commit();
        }
    }
    co_return image;
}

} // namespace core
