#pragma once

#include "cloud/accounts/password_hasher.h"

#include <QByteArray>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace server {

// Passwords hashed and checked in a process of the server's own. Each production hash maps tens
// of megabytes, writes every page of them and unmaps them within a fraction of a second; in the
// server's process every one of those steps took the process-wide lock on its memory map and
// interrupted every core that ran one of its threads, so a crowd of sign-ins stalled the readers
// and the connections of every client (50 at once raised the others' p99 tenfold). The worker
// has a memory map of its own. How many hashes run at once is still bounded by the server's
// hashing pool, whose threads each wait here for one answer.
//
// The worker is forked at the very start of main, while the server has no other thread, and
// ends with the server (or when it closes its end). Should it end early, the hashing goes on in
// the server's own process.
class PasswordWorker {
public:
    // Forks the worker. In the worker this does not return; in the server it gives the worker's
    // handle, or nullptr when no process could be made (hashing then stays here).
    static std::unique_ptr<PasswordWorker> start();
    ~PasswordWorker();
    PasswordWorker(const PasswordWorker &) = delete;
    PasswordWorker &operator=(const PasswordWorker &) = delete;

    // What PasswordHasher::hashUtf8 / verifyUtf8 answer, worked out by the worker; nothing once
    // the worker is gone. Any thread; each call waits for its own answer.
    std::optional<QByteArray> hash(const QByteArray &utf8, cloud::PasswordHashCost cost);
    std::optional<bool> verify(const QByteArray &hash, const QByteArray &utf8);
    // The offload that sends PasswordHasher's work here; the worker outlives its use.
    cloud::PasswordHasher::Offload offload();
    // The worker's process.
    int pid() const { return pid_; }

private:
    PasswordWorker(int socket, int pid);
    std::optional<QByteArray> ask(char op, cloud::PasswordHashCost cost, const QByteArray &hash, const QByteArray &utf8);
    void readAnswers();

    int socket_;
    int pid_;
    std::mutex sendMutex_;
    std::mutex answersMutex_;
    std::condition_variable answered_;
    std::map<quint64, QByteArray> answers_;
    quint64 nextId_ = 1;
    bool gone_ = false;
    // This side is closing: the worker's end is expected, not news.
    bool stopping_ = false;
    std::thread reader_;
};

} // namespace server
