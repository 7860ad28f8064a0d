#include "core/services/network_image_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace core {

namespace {

std::unique_ptr<NetworkImageCache> &processCache()
{
    static std::unique_ptr<NetworkImageCache> cache;
    return cache;
}

QString defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("network_images"));
}

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

NetworkImageCache::NetworkImageCache(QString directory)
    : directory_(std::move(directory))
{
}

NetworkImageCache &NetworkImageCache::instance()
{
    auto &cache = processCache();
    if (!cache)
        cache.reset(new NetworkImageCache(defaultDirectory()));
    return *cache;
}

void NetworkImageCache::resetForTesting(const QString &directory)
{
    processCache().reset(new NetworkImageCache(directory));
}

bool NetworkImageCache::isLoadableUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && !parsed.isRelative() && isHttp(parsed);
}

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
    pending_.remove(url);
    if (!image.isNull())
        memory_.insert(url, image);
    arrival.complete(image);
    co_return image;
}

QCoro::Task<QImage> NetworkImageCache::fetch(QString url)
{
    QFile kept(fileFor(url));
    if (kept.open(QIODevice::ReadOnly)) {
        const QImage image = QImage::fromData(kept.readAll());
        if (!image.isNull())
            co_return image;
    }

    QNetworkRequest request{QUrl(url.trimmed())};
    // Redirects are followed only where they stay on http or https and never step down from
    // https, so an address cannot be bent into reading something else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager_.get(request);
    Completer<void> finished;
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished]() mutable { finished.complete(); });
    if (reply->isFinished())
        finished.complete();
    co_await finished;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || !isHttp(reply->url())
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return QImage();
    const QByteArray body = reply->readAll();
    const QImage image = QImage::fromData(body);
    if (image.isNull())
        co_return QImage();
    if (QDir().mkpath(directory_)) {
        QSaveFile file(kept.fileName());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(body);
            file.commit();
        }
    }
    co_return image;
}

} // namespace core
