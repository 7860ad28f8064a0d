#include "cloud/functions/trigger_registry.h"

#include "cloud/firestore/firestore_client.h"

#include <QDebug>
#include <QTimer>

#include <QCoroSignal>

#include <exception>

namespace cloud {

namespace {

bool isWildcard(const QString &segment)
{
    return segment.size() > 2 && segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseException &e) {
        return e.code() + QStringLiteral(": ") + e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

void TriggerRegistry::registerTrigger(const QString &name, const QString &pattern, Handler handler)
{
    QMutexLocker lock(&mutex_);
    triggers_[name] = Entry{pattern, std::move(handler)};
}

void TriggerRegistry::unregisterTrigger(const QString &name)
{
    QMutexLocker lock(&mutex_);
    triggers_.erase(name);
}

QStringList TriggerRegistry::names() const
{
    QMutexLocker lock(&mutex_);
    QStringList names;
    for (const auto &entry : triggers_)
        names << entry.first;
    return names;
}

std::optional<std::map<QString, QString>> TriggerRegistry::match(const QString &pattern, const ResourcePath &path)
{
    const QStringList parts = pattern.split(QLatin1Char('/'));
    const QStringList &segments = path.segments();
    if (parts.size() != segments.size())
        return std::nullopt;
    std::map<QString, QString> params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (isWildcard(parts[i]))
            params[parts[i].mid(1, parts[i].size() - 2)] = segments[i];
        else if (parts[i] != segments[i])
            return std::nullopt;
    }
    return params;
}

bool TriggerRegistry::watches(const ResourcePath &path) const
{
    QMutexLocker lock(&mutex_);
    for (const auto &entry : triggers_) {
        if (match(entry.second.pattern, path))
            return true;
    }
    return false;
}

void TriggerRegistry::dispatch(const std::shared_ptr<FirestoreClient> &privileged, const QString &writtenBy,
                               const std::vector<Write> &writes)
{
    QStringList started;
    {
        QMutexLocker lock(&mutex_);
        for (const Write &write : writes) {
            for (const auto &[name, entry] : triggers_) {
                std::optional<std::map<QString, QString>> params = match(entry.pattern, write.path);
                if (!params)
                    continue;
                TriggerEvent event{write.path.toString(), std::move(*params), write.before, write.after,
                                   write.createdBy, writtenBy, FirebaseFirestore(privileged)};
                queues_[name].push_back(Run{entry.handler, std::move(event)});
                ++pending_;
                if (!draining_[name]) {
                    draining_[name] = true;
                    started << name;
                }
            }
        }
    }
    // Never inside the writer's commit: the writer's call returns first.
    for (const QString &name : started)
        QTimer::singleShot(0, this, [this, name] { drain(name); });
}

QCoro::Task<void> TriggerRegistry::drain(QString name)
{
    for (;;) {
        std::optional<Run> next;
        {
            QMutexLocker lock(&mutex_);
            std::vector<Run> &queue = queues_[name];
            if (queue.empty()) {
                draining_[name] = false;
                break;
            }
            next.emplace(std::move(queue.front()));
            queue.erase(queue.begin());
        }
        const QString path = next->event.path;
        const std::optional<QString> failure = co_await runOne(std::move(next->handler), std::move(next->event));
        if (failure)
            qDebug().noquote() << QStringLiteral("Trigger %1 failed on %2: %3").arg(name, path, *failure);
        finishRun();
    }
}

QCoro::Task<std::optional<QString>> TriggerRegistry::runOne(Handler handler, TriggerEvent event)
{
    // The try block lives here, outside the drain loop: the compiler we ship with mislays the
    // frame of a coroutine whose loop holds a try block around co_await.
    std::exception_ptr failure;
    try {
        co_await handler(std::move(event));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    co_return describe(failure);
}

void TriggerRegistry::finishRun()
{
    bool nowIdle = false;
    {
        QMutexLocker lock(&mutex_);
        nowIdle = --pending_ == 0;
    }
    if (nowIdle)
        Q_EMIT idle();
}

int TriggerRegistry::pendingCount() const
{
    QMutexLocker lock(&mutex_);
    return pending_;
}

QCoro::Task<void> TriggerRegistry::waitForIdle()
{
    while (pendingCount() > 0)
        co_await qCoro(this, &TriggerRegistry::idle);
}

} // namespace cloud
