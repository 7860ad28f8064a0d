// Reads from many clients at once, and sign-ins beside them, on a real korvaline-server with its
// default settings (no benchmark loop: one run, one report on standard output):
//   1. 64 signed-in clients, spread over several client threads so the clients are not what
//      limits, each asks for the newest 50 of 10,000 documents again as soon as it has its answer,
//      for 10 s: pages per second, median and 95th percentile;
//   2. 50 clients sign in with e-mail and password at once while 8 signed-in clients keep reading:
//      how long until every sign-in is answered, and the readers' pages and slowest answer
//      meanwhile.
// Run by hand after a build: build/bench/server_reads_probe [clients] [seconds]
// (KORVALINE_SERVER_READER_THREADS and the like in the environment reach the server).
#include "tests/support/korvaline_server_process.h"

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/password_hasher.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "cloud/storage_factory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslError>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using testsupport::waitUntil;
namespace wire = cloud::wire;

// Client threads call this too, through a refused sign-in. Each line goes out in a single printf
// call, which locks the stream, so lines do not mix.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

cloud::Mutation setDocument(const QString &path, cloud::MapValue data)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(path);
    mutation.data = std::move(data);
    return mutation;
}

// Used both for writing the documents and for the page request, so the two cannot drift apart.
const QString kCollection = QStringLiteral("companies/c1/modular_tank/root/organization_settings");

// Encodes the query once and leaves %1 in place of the id, so a client only fills in a number for
// each request. The id is first written as 0 because a JSON object cannot hold a bare %1. The rest
// of the text must contain neither a second "id":0 nor another % marker.
QString pageRequest()
{
    cloud::QueryDefinition page;
    page.collection = cloud::ResourcePath::collection(kCollection);
    // With n running from 0 to 9999, descending order and a limit of 50 give the documents 9999
    // down to 9950.
    page.orderBy.push_back({cloud::FieldPath::fromDotted(QStringLiteral("n")), true});
    page.limit = 50;
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("op"), QString::fromLatin1(wire::kOpQueryRun)},
                                                       {QStringLiteral("query"), cloud::WireCodec::encodeQuery(page)}})
                                 .toJson(QJsonDocument::Compact))
        .replace(QStringLiteral("\"id\":0"), QStringLiteral("\"id\":%1"));
}

// One client that signs in (by token, or by e-mail and password) and then, when `reading`, asks
// for the page again as soon as it has its answer, recording each answer's time.
class LoadClient : public QObject {
public:
    // A non-empty idToken decides how the client signs in; the e-mail and password are then not
    // used.
    struct Account {
        QString idToken;
        QString email;
        QString password;
    };

    // From here the replies drive the client: connected sends the hello, its answer triggers the
    // sign-in, and that answer triggers the first page if `reading` is set. The object must be
    // created and used in the thread whose event loop serves its socket.
    LoadClient(int port, QString fingerprint, Account account, bool reading, const QString &page)
        : account_(std::move(account))
        , reading_(reading)
        , page_(page)
    {
        QObject::connect(&socket_, &QWebSocket::sslErrors, this, [this, fingerprint](const QList<QSslError> &) {
            const QByteArray digest = socket_.sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
            // The server's certificate is accepted by its SHA-256 fingerprint, in upper-case hex
            // with colons; with any other certificate the connection is not made.
            if (QString::fromLatin1(digest.toHex(':')).toUpper() == fingerprint)
                socket_.ignoreSslErrors();
        });
        // The hello must be the first message sent, since onReply() knows its answer by the id 1.
        QObject::connect(&socket_, &QWebSocket::connected, this, [this] { sendOp(wire::kOpHello, {{QStringLiteral("version"), wire::kProtocolVersion}}); });
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString &text) { onReply(text); });
        socket_.open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)));
    }

    bool signedIn() const { return signedIn_; }
    bool failed() const { return failed_; }
    qint64 signInMs() const { return signInMs_; }
    std::vector<qint64> &latenciesUs() { return latenciesUs_; }
    // A request already under way still gets its answer, and its time is still recorded; only the
    // next one is not sent.
    void stop() { reading_ = false; }
    // May be called again and again, as ClientThreads does at each poll: inFlight_ prevents a
    // second request beside the first. Before the sign-in it only sets the flag, and onReply()
    // sends the first page later. After a failed page, the next call asks again.
    void start()
    {
        reading_ = true;
        if (signedIn_ && !inFlight_)
            ask();
    }

private:
    void sendOp(const char *op, QJsonObject fields)
    {
        fields.insert(QStringLiteral("id"), nextId_++);
        fields.insert(QStringLiteral("op"), QString::fromLatin1(op));
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    }
    // At most one request may be under way, because clock_ and inFlight_ have room for only one.
    void ask()
    {
        inFlight_ = true;
        clock_.start();
        socket_.sendTextMessage(page_.arg(nextId_++));
    }
    // What a message means follows from the client's state: once signed in, each one is taken as
    // the answer to the page under way, without comparing ids. Before that, it is the answer to
    // the hello or to the sign-in.
    void onReply(const QString &text)
    {
        // The page's reply is only checked for its envelope: the client's own parsing of 50
        // documents would count in the server's figures otherwise.
        if (signedIn_) {
            inFlight_ = false;
            // A failed page sets failed_ for good and adds no time, so the percentiles cover good
            // answers only.
            if (!text.startsWith(QLatin1String("{\"id\":")) || !text.contains(QLatin1String("\"ok\":true"))) {
                failed_ = true;
                return;
            }
            // Kept in microseconds: an answer after 1.5 ms is stored as 1500.
            latenciesUs_.push_back(clock_.nsecsElapsed() / 1000);
            // The next request leaves straight from the handler, which keeps one request per
            // client under way for as long as it reads.
            if (reading_)
                ask();
            return;
        }
        const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
        if (!reply.value(QStringLiteral("ok")).toBool()) {
            // Nothing more is sent after a refused hello or sign-in. Whoever waits for the client
            // has to look at failed() as well as signedIn().
            failed_ = true;
            say(QStringLiteral("refused: %1").arg(text.left(200)));
            return;
        }
        const int id = reply.value(QStringLiteral("id")).toInt();
        // Ids are given out in order: 1 is the hello, 2 the sign-in, and 3 the first page.
        if (id == 1) {
            // Started after the hello's answer, so the sign-in time leaves out the connection and
            // the TLS handshake.
            clock_.start();
            if (!account_.idToken.isEmpty())
                sendOp(wire::kOpToken, {{QStringLiteral("idToken"), account_.idToken}});
            else
                sendOp(wire::kOpAuthSignIn, {{QStringLiteral("email"), account_.email}, {QStringLiteral("password"), account_.password}});
            return;
        }
        signInMs_ = clock_.elapsed();
        signedIn_ = true;
        if (reading_)
            ask();
    }

    QWebSocket socket_;
    Account account_;
    bool reading_;
    QString page_;
    int nextId_ = 1;
    bool signedIn_ = false;
    bool failed_ = false;
    bool inFlight_ = false;
    // Stays -1 until the sign-in has succeeded.
    qint64 signInMs_ = -1;
    // Serves the sign-in first and the pages afterwards; the two never overlap.
    QElapsedTimer clock_;
    std::vector<qint64> latenciesUs_;
};

// Clients spread over threads of their own, each thread with its own event loop.
class ClientThreads {
public:
    // Starts the threads at once, and their clients connect and sign in without reading until
    // start(). Each thread creates its own clients, because a socket belongs to the event loop of
    // the thread that made it. The threads use this object through `this`, so it must outlive
    // them.
    ClientThreads(int threads, int clients, int port, QString fingerprint, LoadClient::Account account)
    {
        const QString page = pageRequest();
        for (int t = 0; t < threads; ++t) {
            // The remainder goes to the first threads: 10 clients on 4 threads are shared out as
            // 3, 3, 2 and 2.
            const int mine = clients / threads + (t < clients % threads ? 1 : 0);
            auto *thread = QThread::create([this, mine, port, fingerprint, account, page] {
                std::vector<std::unique_ptr<LoadClient>> own;
                for (int i = 0; i < mine; ++i)
                    own.push_back(std::make_unique<LoadClient>(port, fingerprint, account, false, page));
                QEventLoop loop;
                QTimer poll;
                int counted = 0;
                // The owner's orders reach the clients only through this poll, every 5 ms, since
                // the clients may not be touched from another thread. An order replaced before the
                // next poll is never seen.
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    const int phase = phase_.load();
                    for (auto &client : own) {
                        if (phase == 1)
                            client->start();
                        else if (phase == 2)
                            client->stop();
                    }
                    int in = 0;
                    for (auto &client : own)
                        in += client->signedIn() ? 1 : 0;
                    // Adds only the change since the last poll: with 3 counted before and 5 signed
                    // in now, exchange() stores 5, returns 3, and the shared total grows by 2.
                    signedIn_ += in - std::exchange(counted, in);
                    if (phase == 3)
                        loop.quit();
                });
                poll.start(5);
                loop.exec();
                // Each thread merges its results once, after its loop has ended. The lock is
                // declared after the clients and so is released before their sockets are torn
                // down.
                std::lock_guard lock(mutex_);
                for (auto &client : own) {
                    failed_ += client->failed() ? 1 : 0;
                    latenciesUs_.insert(latenciesUs_.end(), client->latenciesUs().begin(), client->latenciesUs().end());
                }
            });
            thread->start();
            threads_.emplace_back(thread);
        }
        // Set after the threads have started, which does no harm: they never read it, only the
        // owner does in allSignedIn().
        total_ = clients;
    }
    // Also covers an early return from main(), so no thread is left running on a destroyed object.
    ~ClientThreads() { finish(); }

    bool allSignedIn() const { return signedIn_.load() == total_; }
    void start() { phase_ = 1; }
    void stop() { phase_ = 2; }
    // Each thread must have ended before its QThread is destroyed, hence wait() before clear().
    // Answers still under way are lost, so call stop() and allow them some time first. A second
    // call finds no threads and does nothing.
    void finish()
    {
        phase_ = 3;
        for (auto &thread : threads_)
            thread->wait();
        threads_.clear();
    }
    // Read without the lock, as is latenciesUs(): both are complete only after finish(), when no
    // thread writes any more.
    int failed() const { return failed_; }
    std::vector<qint64> latenciesUs() const { return latenciesUs_; }

private:
    std::vector<std::unique_ptr<QThread>> threads_;
    // 0 waits, 1 reads, 2 stops reading and 3 ends the event loops.
    std::atomic<int> phase_{0};
    std::atomic<int> signedIn_{0};
    int total_ = 0;
    std::mutex mutex_;
    int failed_ = 0;
    std::vector<qint64> latenciesUs_;
};

// Takes microseconds and prints milliseconds. The list is passed by value, so sorting leaves the
// caller's order alone.
QString percentiles(std::vector<qint64> latenciesUs)
{
    if (latenciesUs.empty())
        return QStringLiteral("no answers");
    std::sort(latenciesUs.begin(), latenciesUs.end());
    // The index is rounded down: of 50 values, p95 is 0.95 * 49 = 46.55, so index 46, the 47th
    // smallest. An empty list must not get here, as size() - 1 would wrap around.
    const auto at = [&](double p) { return double(latenciesUs[size_t(p * double(latenciesUs.size() - 1))]) / 1000.0; };
    return QStringLiteral("median %1 ms, p95 %2 ms, slowest %3 ms").arg(at(0.5), 0, 'f', 2).arg(at(0.95), 0, 'f', 2).arg(at(1.0), 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // An argument that is not a number reads as 0 and is raised to 1, which also keeps the
    // division by `seconds` valid.
    const int clients = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 64;
    const int seconds = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 10;
    // Never more threads than clients, so none runs without work.
    const int clientThreads = std::min(clients, 4);
    QTemporaryDir folder;
    testsupport::KorvalineServerProcess server(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), folder.path());
    if (!server.init() || !server.start()) {
        say(QStringLiteral("The server did not start: %1").arg(server.error()));
        return 1;
    }
    const QString fingerprint = server.fingerprint();
    say(QStringLiteral("server pid %1").arg(server.process()->processId()));

    // The member the readers sign in as (by its ID token), 50 accounts to sign in with a
    // password, and 10,000 documents, written beside the server on its file.
    const QString password = QStringLiteral("probe-secret-42");
    // One hash is stored for all 51 accounts, so the same password fits each of them and the
    // set-up hashes only once.
    const QByteArray hash = cloud::PasswordHasher::hash(password);
    const auto accounts = cloud::StorageFactory::accountStore(QStringLiteral("sqlite"), server.databasePath());
    std::vector<QString> emails;
    // member0 to member49 sign in with the password in part 2; the last, member50, is the account
    // the readers share.
    for (int i = 0; i < 51; ++i) {
        cloud::AccountStore::Account account;
        account.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        account.email = QStringLiteral("member%1@probe.test").arg(i);
        account.passwordHash = hash;
        account.createdAtMs = account.passwordChangedAtMs = QDateTime::currentMSecsSinceEpoch();
        accounts->insertAccount(account);
        emails.push_back(account.email);
    }
    QString idToken;
    QString memberUid;
    {
        QWebSocket socket;
        QObject::connect(&socket, &QWebSocket::sslErrors, [&](const QList<QSslError> &) { socket.ignoreSslErrors(); });
        // Holds only the latest message. It is emptied before the second request, so that "not
        // empty" means the new answer and not the hello's.
        QJsonObject reply;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) { reply = QJsonDocument::fromJson(text.toUtf8()).object(); });
        socket.open(QUrl(server.url()));
        waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
        socket.sendTextMessage(QStringLiteral(R"({"id":1,"op":"hello","version":%1})").arg(wire::kProtocolVersion));
        waitUntil([&] { return !reply.isEmpty(); });
        reply = {};
        socket.sendTextMessage(QStringLiteral(R"({"id":2,"op":"auth.signIn","email":"%1","password":"%2"})").arg(emails.back(), password));
        waitUntil([&] { return !reply.isEmpty(); }, 60000);
        idToken = reply.value(QStringLiteral("idToken")).toString();
        memberUid = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
        // Also the way out when no answer came within 60 s; the printed reply is then an empty
        // object.
        if (idToken.isEmpty()) {
            say(QStringLiteral("The member could not sign in: %1").arg(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
            return 1;
        }
    }
    {
        cloud::LocalDocumentBackend store(std::make_unique<cloud::SqliteDocumentEngine>(server.databasePath()), nullptr);
        // Only the readers' account gets this document; the other 50 accounts sign in and ask for
        // nothing else.
        store.commitNow({setDocument(QStringLiteral("global_users/") + memberUid, {{"companyId", "c1"}, {"isActive", true}})});
        std::vector<cloud::Mutation> writes;
        for (int n = 0; n < 10000; ++n)
            writes.push_back(setDocument(QStringLiteral("%1/t%2").arg(kCollection).arg(n),
                                         {{"n", n}, {"name", QStringLiteral("setting number %1 with a few words").arg(n)}, {"active", n % 2 == 0}}));
        store.commitNow(writes);
    }

    // 1. Pages from many clients at once.
    {
        // E-mail and password stay empty, so all readers sign in with the same ID token.
        ClientThreads readers(clientThreads, clients, server.port(), fingerprint, {idToken, {}, {}});
        // One refused reader is enough to keep this waiting until the 60 s are over, since only
        // successful sign-ins are counted.
        if (!waitUntil([&] { return readers.allSignedIn(); }, 60000)) {
            say(QStringLiteral("The readers did not all sign in."));
            return 1;
        }
        readers.start();
        // Blocks the main thread only; the readers go on in their own threads.
        QThread::sleep((unsigned long)seconds);
        readers.stop();
        // Gives the pages still under way time to arrive before the loops end. They are counted
        // too, at most one per client.
        QThread::msleep(500);
        readers.finish();
        const std::vector<qint64> latencies = readers.latenciesUs();
        say(QStringLiteral("pages of 50 / 10,000, %1 clients on %2 client threads: %3 pages/s, %4%5")
                .arg(clients)
                .arg(clientThreads)
                .arg(double(latencies.size()) / seconds, 0, 'f', 0)
                .arg(percentiles(latencies))
                .arg(readers.failed() ? QStringLiteral(", %1 failed").arg(readers.failed()) : QString()));
    }

    // 2. 50 sign-ins at once beside 8 reading clients.
    {
        // A new group, because a finished one has no threads left to start.
        ClientThreads readers(std::min(clientThreads, 2), 8, server.port(), fingerprint, {idToken, {}, {}});
        waitUntil([&] { return readers.allSignedIn(); }, 60000);
        readers.start();
        // Lets the readers get up to their steady load before the sign-ins begin.
        QThread::msleep(500);
        // Runs from before the connections are opened, so the total includes the handshakes, while
        // each client's own time covers its sign-in alone.
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<LoadClient>> signers;
        // These clients live in the main thread, and their messages are handled while waitUntil()
        // runs below.
        for (int i = 0; i < 50; ++i)
            signers.push_back(std::make_unique<LoadClient>(server.port(), fingerprint, LoadClient::Account{{}, emails[size_t(i)], password}, false, pageRequest()));
        // A refusal ends the wait for that client as well. One whose connection drops is neither
        // signed in nor failed, and then the 5-minute limit applies.
        const bool done = waitUntil([&] { return std::all_of(signers.begin(), signers.end(), [](const auto &s) { return s->signedIn() || s->failed(); }); }, 5 * 60 * 1000);
        const qint64 allInMs = clock.elapsed();
        readers.stop();
        QThread::msleep(500);
        readers.finish();
        std::vector<qint64> signIns;
        int failed = 0;
        for (const auto &s : signers) {
            failed += s->failed() ? 1 : 0;
            // Converted from milliseconds because percentiles() expects microseconds: 120 ms goes
            // in as 120000.
            if (s->signedIn())
                signIns.push_back(s->signInMs() * 1000);
        }
        const std::vector<qint64> latencies = readers.latenciesUs();
        say(QStringLiteral("50 sign-ins at once: all answered in %1 ms%2 (each: %3)%4")
                .arg(allInMs)
                .arg(done ? QString() : QStringLiteral(" (gave up)"))
                .arg(percentiles(signIns))
                .arg(failed ? QStringLiteral(", %1 refused").arg(failed) : QString()));
        say(QStringLiteral("8 readers meanwhile (and 0.5 s either side): %1 pages, %2").arg(latencies.size()).arg(percentiles(latencies)));
    }
    return 0;
}
