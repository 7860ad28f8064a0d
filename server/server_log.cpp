#include "server/server_log.h"

#include <QDateTime>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace server {

namespace {

// What the queue holds at most while the reader does not take it: a burst of a few thousand
// lines rides through a slow reader, a stalled one costs this much memory and no more.
constexpr qsizetype kMostQueuedBytes = 512 * 1024;

QString quoted(const QString &value)
{
    bool plain = !value.isEmpty();
    for (const QChar c : value) {
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            plain = false;
    }
    if (plain)
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // A line break in a value must not start a forged line of its own.
        out += c.unicode() < 0x20 ? QLatin1Char(' ') : c;
    }
    return out + QLatin1Char('"');
}

QByteArray lineOf(const char *name, std::initializer_list<ServerLog::Field> fields)
{
    return ServerLog::format(name, fields).toUtf8() + '\n';
}

// The queue and the one thread that writes it out. Only that thread ever waits for the reader.
class Sink {
public:
    static Sink &instance()
    {
        // Made once and never destroyed: at the end of the process the writer may still be
        // blocked in a write that nobody will take.
        static Sink *const sink = [] {
            auto *made = new Sink;
            std::thread([made] { made->run(); }).detach();
            return made;
        }();
        return *sink;
    }

    void push(QByteArray line)
    {
        {
            std::lock_guard lock(mutex_);
            if (queuedBytes_ + line.size() > kMostQueuedBytes) {
                ++dropped_;
                return;
            }
            queuedBytes_ += line.size();
            queue_.push_back(std::move(line));
            ++accepted_;
        }
        wake_.notify_one();
    }

    bool drain(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        const quint64 wanted = accepted_;
        return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done_ >= wanted; });
    }

private:
    void run()
    {
        for (;;) {
            std::deque<QByteArray> batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                batch.swap(queue_);
            }
            QByteArray out;
            for (const QByteArray &line : batch)
                out += line;
            writeAll(out);
            quint64 lost = 0;
            {
                std::lock_guard lock(mutex_);
                queuedBytes_ -= out.size();
                done_ += batch.size();
                // Said once the reader caught up, so the count lands among the lines around the gap.
                if (queue_.empty())
                    lost = std::exchange(dropped_, 0);
            }
            if (lost > 0)
                writeAll(lineOf("log-lines-dropped", {{"count", QString::number(lost)}}));
            written_.notify_all();
        }
    }

    static void writeAll(const QByteArray &bytes)
    {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            // A reader that went away (or a closed output) takes nothing more; the lines go.
            if (written <= 0)
                return;
            data += written;
            left -= written;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<QByteArray> queue_;
    // Queued and being written: the writer subtracts a batch once it is out.
    qsizetype queuedBytes_ = 0;
    quint64 dropped_ = 0;
    quint64 accepted_ = 0;
    quint64 done_ = 0;
};

const char *levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

void onQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    ServerLog::event("diagnostic", {{"level", QString::fromLatin1(levelOf(type))}, {"message", message}});
    // Qt ends the process after a fatal message: its line goes out first if the reader takes it.
    if (type == QtFatalMsg)
        ServerLog::drain(1000);
}

} // namespace

QString ServerLog::format(const char *name, std::initializer_list<Field> fields)
{
    QString line = QStringLiteral("korvaline-server time=") + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)
                   + QStringLiteral(" event=") + QString::fromLatin1(name);
    for (const Field &field : fields)
        line += QLatin1Char(' ') + QString::fromLatin1(field.first) + QLatin1Char('=') + quoted(field.second);
    return line;
}

void ServerLog::event(const char *name, std::initializer_list<Field> fields)
{
    Sink::instance().push(lineOf(name, fields));
}

void ServerLog::takeQtMessages()
{
    qInstallMessageHandler(onQtMessage);
}

bool ServerLog::drain(int timeoutMs)
{
    return Sink::instance().drain(timeoutMs);
}

} // namespace server
