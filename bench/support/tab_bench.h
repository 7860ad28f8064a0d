// What the offers and orders tab benchmarks share: the process's memory, an event loop run until
// a list has answered, a tab's paged list driven page by page, and plain SQLite statements for
// their anchors.
#pragma once

#include "core/firebase/paged_live_list.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace bench {

// This process's memory, from /proc/self/status, in MiB: resident in all, its anonymous part
// (heap, the store's page cache) and its file-backed part (mapped files: code, fonts, the store's
// mapped database pages, which the system takes back whenever it needs them).
struct ProcessMemory {
    double residentMb = 0;
    double anonymousMb = 0;
    double fileMb = 0;

    static ProcessMemory now()
    {
        ProcessMemory memory;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return memory;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const auto kib = [&](const char *key) {
                return line.startsWith(key) ? line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0 : -1.0;
            };
            if (const double v = kib("VmRSS:"); v >= 0)
                memory.residentMb = v;
            if (const double v = kib("RssAnon:"); v >= 0)
                memory.anonymousMb = v;
            if (const double v = kib("RssFile:"); v >= 0)
                memory.fileMb = v;
        }
        return memory;
    }
};

// Runs the event loop until `done` holds; throws past a ceiling only a broken run reaches.
inline void pumpUntil(const std::function<bool()> &done)
{
    QDeadlineTimer ceiling(120'000);
    while (!done()) {
        if (ceiling.hasExpired())
            throw std::runtime_error("the list did not answer");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// A tab's paged list as the repository runs it, driven by the benchmark.
template<class T>
class TabPages {
public:
    // `setup` from the repository's listSetup; its deliver and fail are replaced.
    TabPages(typename core::PagedLiveList<T>::Setup setup, cloud::Query query)
    {
        setup.query = std::move(query);
        setup.deliver = [this](const typename core::PagedLiveList<T>::Delivery &delivery) {
            ++deliveries_;
            list_ = delivery.list;
            atEnd_ = delivery.atEnd;
        };
        setup.fail = [this](const cloud::BackEndException &error) { error_ = error.message(); };
        pages_ = core::PagedLiveList<T>::create(std::move(setup));
    }
    ~TabPages() { pages_->stop(); }

    // The first page, as the tab shows it.
    const QList<T> &first()
    {
        pages_->start();
        wait(0);
        return list_;
    }
    // One page more.
    const QList<T> &next()
    {
        const int before = deliveries_;
        if (!pages_->loadMore())
            throw std::runtime_error("no page follows");
        wait(before);
        return list_;
    }
    const QList<T> &list() const { return list_; }
    bool atEnd() const { return atEnd_; }

private:
    void wait(int before)
    {
        pumpUntil([&] { return deliveries_ > before || !error_.isEmpty(); });
        if (!error_.isEmpty())
            throw std::runtime_error(error_.toStdString());
    }

    std::shared_ptr<core::PagedLiveList<T>> pages_;
    QString error_;
    int deliveries_ = 0;
    QList<T> list_;
    bool atEnd_ = false;
};

inline void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// One prepared statement of an anchor, reset after each run.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : db_(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QByteArray &text)
    {
        check(sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT), db_);
        return *this;
    }
    Statement &blob(int index, const QByteArray &bytes)
    {
        check(sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT), db_);
        return *this;
    }
    // Steps a statement that answers no row, then resets it.
    void run()
    {
        check(sqlite3_step(stmt_), db_, SQLITE_DONE);
        reset();
    }
    Statement &bind(int index, qint64 value)
    {
        check(sqlite3_bind_int64(stmt_, index, value), db_);
        return *this;
    }
    bool step() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    QByteArray text(int column) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)), sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Ours and the anchor in turn, each iteration, so both meet the same load; the time reported is
// ours, `vs_anchor` ours over the anchor's.
struct Pairs {
    QElapsedTimer timer;
    qint64 ours = 0;
    qint64 theirs = 0;
    qint64 count = 0;

    template<class Ours, class Anchor>
    double run(Ours &&ours, Anchor &&anchor)
    {
        timer.start();
        ours();
        const qint64 own = timer.nsecsElapsed();
        timer.start();
        anchor();
        theirs += timer.nsecsElapsed();
        this->ours += own;
        ++count;
        return double(own) / 1e9;
    }
};

} // namespace bench
