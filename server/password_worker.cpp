#include "server/password_worker.h"

#include "cloud/back_end_exception.h"
#include "server/server_log.h"

#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sodium.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace server {

namespace {

// A frame is its length (4 bytes, big-endian) and that many bytes. A request: its number
// (8 bytes), the operation, the cost, the stored hash's length (4 bytes), the stored hash and
// the password. An answer: the request's number, whether it was worked out (1) or failed (0),
// and the result (the new hash, or "1"/"0" for a check).
constexpr char kHash = 'h';
constexpr char kVerify = 'v';
// Far beyond any password the server lets through, and a bound on what one frame may claim.
constexpr quint32 kMostFrameBytes = 32 * 1024 * 1024;

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t read = ::recv(fd, data, size, 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        data += read;
        size -= size_t(read);
    }
    return true;
}

bool sendFrame(int fd, const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    frame += payload;
    return writeAll(fd, frame.constData(), size_t(frame.size()));
}

std::optional<QByteArray> readFrame(int fd)
{
    char header[4];
    if (!readAll(fd, header, sizeof header))
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(header);
    if (size > kMostFrameBytes)
        return std::nullopt;
    QByteArray payload(qsizetype(size), Qt::Uninitialized);
    if (!readAll(fd, payload.data(), size))
        return std::nullopt;
    return payload;
}

QByteArray number(quint64 id)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(id, bytes.data());
    return bytes;
}

// The worker's answer to one request.
QByteArray work(const QByteArray &request)
{
    const QByteArray id = request.left(8);
    if (request.size() < 14)
        return id + '\0';
    const char op = request.at(8);
    const auto cost = cloud::PasswordHashCost(request.at(9));
    const quint32 hashSize = qFromBigEndian<quint32>(request.constData() + 10);
    if (hashSize > quint32(request.size() - 14))
        return id + '\0';
    const QByteArray storedHash = request.mid(14, qsizetype(hashSize));
    const QByteArray utf8 = request.mid(14 + qsizetype(hashSize));
    try {
        if (op == kHash)
            return id + '\1' + cloud::PasswordHasher::hashUtf8(utf8, cost);
        if (op == kVerify)
            return id + '\1' + (cloud::PasswordHasher::verifyUtf8(storedHash, utf8) ? '1' : '0');
    } catch (const std::exception &) {
        // Not enough memory for the hash: the server works it out itself, or fails there.
    }
    return id + '\0';
}

// The worker process: each request on its own thread (the server's hashing pool bounds how
// many come at once), each answer whole under one lock. Ends when the server closes its end.
[[noreturn]] void serve(int socket)
{
    static std::mutex sending;
    for (;;) {
        std::optional<QByteArray> request = readFrame(socket);
        if (!request)
            ::_exit(0);
        std::thread([socket, request = std::move(*request)] {
            const QByteArray answer = work(request);
            std::lock_guard lock(sending);
            if (!sendFrame(socket, answer))
                ::_exit(0);
        }).detach();
    }
}

} // namespace

std::unique_ptr<PasswordWorker> PasswordWorker::start()
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    const pid_t server = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(sockets[0]);
        // Gone with the server, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != server)
            ::_exit(0);
        ::prctl(PR_SET_NAME, "korvaline-hash");
        if (sodium_init() < 0)
            ::_exit(1);
        serve(sockets[1]);
    }
    ::close(sockets[1]);
    return std::unique_ptr<PasswordWorker>(new PasswordWorker(sockets[0], pid));
}

PasswordWorker::PasswordWorker(int socket, int pid)
    : socket_(socket)
    , pid_(pid)
{
    reader_ = std::thread([this] { readAnswers(); });
}

PasswordWorker::~PasswordWorker()
{
    {
        std::lock_guard lock(answersMutex_);
        stopping_ = true;
    }
    // The worker reads the end of its input and ends; the reader reads the end of the answers.
    ::shutdown(socket_, SHUT_RDWR);
    reader_.join();
    ::close(socket_);
    ::waitpid(pid_, nullptr, 0);
}

cloud::PasswordHasher::Offload PasswordWorker::offload()
{
    return cloud::PasswordHasher::Offload{
        [this](const QByteArray &utf8, cloud::PasswordHashCost cost) { return hash(utf8, cost); },
        [this](const QByteArray &storedHash, const QByteArray &utf8) { return verify(storedHash, utf8); }};
}

std::optional<QByteArray> PasswordWorker::hash(const QByteArray &utf8, cloud::PasswordHashCost cost)
{
    return ask(kHash, cost, QByteArray(), utf8);
}

std::optional<bool> PasswordWorker::verify(const QByteArray &storedHash, const QByteArray &utf8)
{
    const std::optional<QByteArray> answer = ask(kVerify, cloud::PasswordHashCost::production, storedHash, utf8);
    if (!answer)
        return std::nullopt;
    return *answer == "1";
}

std::optional<QByteArray> PasswordWorker::ask(char op, cloud::PasswordHashCost cost, const QByteArray &storedHash, const QByteArray &utf8)
{
    quint64 id = 0;
    {
        std::lock_guard lock(answersMutex_);
        if (gone_)
            return std::nullopt;
        id = nextId_++;
    }
    QByteArray request = number(id);
    request += op;
    request += char(cost);
    QByteArray size(4, Qt::Uninitialized);
    qToBigEndian(quint32(storedHash.size()), size.data());
    request += size + storedHash + utf8;
    {
        std::lock_guard lock(sendMutex_);
        if (!sendFrame(socket_, request))
            return std::nullopt;
    }
    std::unique_lock lock(answersMutex_);
    answered_.wait(lock, [&] { return gone_ || answers_.count(id) > 0; });
    const auto found = answers_.find(id);
    if (found == answers_.end())
        return std::nullopt;
    const QByteArray answer = std::move(found->second);
    answers_.erase(found);
    if (answer.isEmpty() || answer.at(0) != '\1')
        return std::nullopt;
    return answer.mid(1);
}

void PasswordWorker::readAnswers()
{
    while (const std::optional<QByteArray> frame = readFrame(socket_)) {
        if (frame->size() < 9)
            break;
        const quint64 id = qFromBigEndian<quint64>(frame->constData());
        {
            std::lock_guard lock(answersMutex_);
            answers_[id] = frame->mid(8);
        }
        answered_.notify_all();
    }
    bool stopping = false;
    {
        std::lock_guard lock(answersMutex_);
        gone_ = true;
        stopping = stopping_;
    }
    answered_.notify_all();
    // The calls waiting and every later one hash in the server's own process from now on.
    if (!stopping)
        ServerLog::event("password-worker-stopped");
}

} // namespace server
