// What korvaline-server holds against one hostile address, measured on a real server with its
// default settings (no benchmark loop: one run, one report on standard output):
//   1. 2,000 connections from one address: how many the server keeps, its resident memory
//      before and after, and whether a signed-in client is still answered;
//   2. hostile query limits (2^63-1, -1, 0, 1e308, NaN, as numbers and as strings), full scans
//      of 100,000 documents back to back, and 40,000 listen requests on one connection, while
//      another client's request is timed;
//   3. SIGTERM while a full scan runs: how long until the server has exited.
// Run by hand after a build: build/bench/server_limits_probe
#include "tests/support/korvaline_server_process.h"

#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSslError>
#include <QTemporaryDir>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <signal.h>

namespace {

using testsupport::waitUntil;
namespace wire = cloud::wire;

// Flushed after each line, so the figures taken so far are visible even when standard output is a
// pipe or the run is stopped halfway.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Takes the number out of the kernel's "VmRSS:   12345 kB" line: mid(6) drops the label, trimmed()
// the padding, and the split leaves what stands before the unit. Gives -1 when the process is gone
// or the line is absent.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

// A client that speaks the protocol by hand and keeps every reply by id.
class ProbeClient {
public:
    // Only starts the connection and returns; the handshake goes on while the event loop runs, so
    // callers wait on settled() before they use the client. The handlers are connected before
    // open() so that no early signal is missed.
    ProbeClient(int port, const QString &fingerprint)
    {
        // Certificate errors are ignored only when the certificate's SHA-256 digest, written as
        // upper-case hex pairs with colons between them ("AB:CD:..."), equals the fingerprint.
        // With any other certificate the handshake fails and the client ends unconnected.
        QObject::connect(&socket_, &QWebSocket::sslErrors, [this, fingerprint](const QList<QSslError> &) {
            const QByteArray digest = socket_.sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
            if (QString::fromLatin1(digest.toHex(':')).toUpper() == fingerprint)
                socket_.ignoreSslErrors();
        });
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &text) {
            // A whole collection is not parsed here: the probe's own parsing would show up in the
            // member's times. The server writes the envelope first.
            if (text.size() > 1024 * 1024) {
                // Only the first 64 characters are matched, so the cost does not grow with the
                // reply. What is stored is a bare {"ok":true}: outcome() works on it, but the
                // documents are gone. A large message that does not match is dropped and its id
                // stays unanswered.
                static const QRegularExpression envelope(QStringLiteral(R"(^\{"id":(\d+),"ok":true)"));
                const auto match = envelope.match(QStringView(text).left(64));
                if (match.hasMatch())
                    replies_.insert(match.captured(1).toInt(), QJsonObject{{QStringLiteral("ok"), true}});
                return;
            }
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            // Messages without an id, or with a null one, are dropped here, so reply() can never
            // be used to wait for them.
            if (message.contains(QStringLiteral("id")) && !message.value(QStringLiteral("id")).isNull())
                replies_.insert(message.value(QStringLiteral("id")).toInt(), message);
        });
        socket_.open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)));
    }
    QWebSocket &socket() { return socket_; }
    bool open() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // True for a refused or closed connection as well, so a wait on it ends either way; open()
    // then tells which it was.
    bool settled() const { return socket_.state() == QAbstractSocket::ConnectedState || socket_.state() == QAbstractSocket::UnconnectedState; }
    // The text must hold %1 where the id belongs. Returns without waiting for the answer, so
    // several requests can be under way on one connection.
    int sendText(const QString &withId)
    {
        const int id = nextId_++;
        socket_.sendTextMessage(withId.arg(id));
        return id;
    }
    // The id and the op are inserted last and replace fields of the same name.
    int send(const char *op, QJsonObject fields = {})
    {
        const int id = nextId_++;
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("op"), QString::fromLatin1(op));
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        return id;
    }
    bool answered(int id) const { return replies_.contains(id); }
    // Ends when the answer is there, the connection is lost or the wait's time limit passes. In
    // the last two cases the result is an empty object, which outcome() turns into "(no reply)".
    // An answer stays stored and can be read again.
    QJsonObject reply(int id)
    {
        waitUntil([&] { return replies_.contains(id) || !open(); });
        return replies_.value(id);
    }
    QJsonObject request(const char *op, QJsonObject fields = {}) { return reply(send(op, std::move(fields))); }
    static QString outcome(const QJsonObject &reply)
    {
        if (reply.value(QStringLiteral("ok")).toBool())
            return QStringLiteral("ok");
        return reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(QStringLiteral("(no reply)"));
    }
    QString hello() { return outcome(request(wire::kOpHello, {{QStringLiteral("version"), wire::kProtocolVersion}})); }
    const QHash<int, QJsonObject> &replies() const { return replies_; }

private:
    QWebSocket socket_;
    // Starts at 1, which leaves 0 free to mean "nothing sent" in the list of hellos in main().
    int nextId_ = 1;
    QHash<int, QJsonObject> replies_;
};

cloud::Mutation setDocument(const QString &path, cloud::MapValue data)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(path);
    mutation.data = std::move(data);
    return mutation;
}

// The hello goes first on the new connection, and its own result is not looked at. A refused
// sign-up yields an empty uid, because missing JSON values read as empty.
QString signUp(ProbeClient &client, const QString &email)
{
    client.hello();
    const QJsonObject reply = client.request(wire::kOpAuthSignUp, {{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("probe-secret-42")}});
    return reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
}

// Milliseconds until `client` is answered a get of one document.
qint64 timedGet(ProbeClient &client)
{
    QElapsedTimer clock;
    clock.start();
    const QString code = ProbeClient::outcome(client.request(wire::kOpDocGet, {{QStringLiteral("path"), QStringLiteral("companies/c1/things/t1")}}));
    // A refusal can come back very fast, so it is reported as -1 and not as a good time.
    return code == QLatin1String("ok") ? clock.elapsed() : -1;
}

} // namespace

// The three parts share one server, the same two signed-in clients and the same documents, so
// their order matters: the last one ends the server. The exit code is 1 only when the server does
// not start; the figures themselves never change it.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Declared before the server and therefore destroyed after it, so the folder is removed only
    // once the server object is gone.
    QTemporaryDir folder;
    testsupport::KorvalineServerProcess server(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), folder.path());
    if (!server.init() || !server.start()) {
        say(QStringLiteral("The server did not start: %1").arg(server.error()));
        return 1;
    }
    const qint64 pid = server.process()->processId();
    const QString fingerprint = server.fingerprint();

    // The firm: two members and 100,000 documents, written beside the server on its file.
    ProbeClient member(server.port(), fingerprint);
    waitUntil([&] { return member.settled(); });
    ProbeClient hostile(server.port(), fingerprint);
    waitUntil([&] { return hostile.settled(); });
    // The sign-ups come before the documents are written, because the uids they return name the
    // two global_users documents.
    const QString memberUid = signUp(member, QStringLiteral("member@probe.test"));
    const QString hostileUid = signUp(hostile, QStringLiteral("hostile@probe.test"));
    {
        cloud::LocalDocumentBackend store(std::make_unique<cloud::SqliteDocumentEngine>(server.databasePath()), nullptr);
        // Both uids are entered as active in company c1, so the hostile client is a signed-in
        // member of the same company and not a stranger.
        store.commitNow({setDocument(QStringLiteral("global_users/") + memberUid, {{"companyId", "c1"}, {"isActive", true}}),
                         setDocument(QStringLiteral("global_users/") + hostileUid, {{"companyId", "c1"}, {"isActive", true}})});
        for (int batch = 0; batch < 10; ++batch) {
            std::vector<cloud::Mutation> writes;
            for (int i = 0; i < 10000; ++i) {
                // Numbers run on across the batches: batch 3, i 25 gives n = 30025 and the
                // document t30025. The document t1, which timedGet() asks for, is in the first
                // batch.
                const int n = batch * 10000 + i;
                writes.push_back(setDocument(QStringLiteral("companies/c1/things/t%1").arg(n),
                                             {{"n", n}, {"name", QStringLiteral("thing number %1 with a few words").arg(n)}}));
            }
            store.commitNow(writes);
        }
    }
    say(QStringLiteral("member get, quiet server: %1 ms").arg(timedGet(member)));

    // 1. Connections from one address.
    const qint64 rssBefore = residentKiB(pid);
    // Held by pointer because the handlers capture the client's address and a QWebSocket can be
    // neither copied nor moved.
    std::vector<std::unique_ptr<ProbeClient>> crowd;
    for (int i = 0; i < 2000; ++i)
        crowd.push_back(std::make_unique<ProbeClient>(server.port(), fingerprint));
    waitUntil([&] { return std::all_of(crowd.begin(), crowd.end(), [](const auto &c) { return c->settled(); }); }, 10 * 60 * 1000);
    // Those still open after one round trip are the ones the server kept.
    std::vector<int> hellos(crowd.size(), 0);
    for (size_t i = 0; i < crowd.size(); ++i) {
        // Clients that are already closed keep 0 here, and the two loops below skip them.
        if (crowd[i]->open())
            hellos[i] = crowd[i]->send(wire::kOpHello, {{QStringLiteral("version"), wire::kProtocolVersion}});
    }
    // A client that is closed while its hello is under way no longer holds up the wait.
    waitUntil([&] {
        for (size_t i = 0; i < crowd.size(); ++i) {
            if (crowd[i]->open() && hellos[i] && !crowd[i]->answered(hellos[i]))
                return false;
        }
        return true;
    }, 10 * 60 * 1000);
    // A client counts as kept only if it is still open, was sent a hello and got an answer to it.
    int kept = 0;
    for (size_t i = 0; i < crowd.size(); ++i)
        kept += crowd[i]->open() && hellos[i] && crowd[i]->answered(hellos[i]) ? 1 : 0;
    const qint64 rssCrowd = residentKiB(pid);
    say(QStringLiteral("2000 connections from 127.0.0.1: %1 kept, %2 closed by the server").arg(kept).arg(2000 - kept));
    say(QStringLiteral("server RSS: %1 KiB before, %2 KiB with the crowd").arg(rssBefore).arg(rssCrowd));
    // Measured before crowd.clear(), while the kept connections are still open.
    say(QStringLiteral("signed-in member get with the crowd: %1 ms").arg(timedGet(member)));
    crowd.clear();

    // 2. Hostile limits, each refused or bounded, while the member is timed.
    const QString query = QStringLiteral(R"({"id":%1,"op":"query.run","query":{"collection":"companies/c1/things",)"
                                         R"("filters":[],"orderBy":[{"field":["n"],"desc":false}],"limit":LIMIT}})");
    // The limits are pasted in as text, since a JSON writer would not put out a bare NaN. "-1"
    // becomes the number -1 in the request, and "\"-1\"" the string.
    for (const char *limit : {"9223372036854775807", "\"9223372036854775807\"", "-1", "\"-1\"", "0", "1e308", "\"1e308\"", "\"NaN\"", "NaN"}) {
        QElapsedTimer clock;
        clock.start();
        // LIMIT is replaced in a copy, so the template serves each round; the match is
        // case-sensitive and leaves the "limit" key alone. sendText() then fills in the id.
        const int id = hostile.sendText(QString(query).replace(QStringLiteral("LIMIT"), QString::fromLatin1(limit)));
        // Sent without waiting for the hostile answer, so the two requests overlap. The hostile
        // time printed below therefore includes this get and is never shorter than it.
        const qint64 member_ms = timedGet(member);
        // NaN is no JSON: the frame is answered without an id.
        const QString code = QString::fromLatin1(limit) == QLatin1String("NaN")
                                 ? QStringLiteral("invalid-argument (answered without id)")
                                 : ProbeClient::outcome(hostile.reply(id));
        say(QStringLiteral("limit %1: %2 after %3 ms; member get meanwhile %4 ms").arg(QString::fromLatin1(limit), code).arg(clock.elapsed()).arg(member_ms));
    }
    {
        // With no limit the answer holds the whole collection. The names alone, at 31 characters
        // or more each, come to over 3 million characters, so the client takes the short path for
        // large replies.
        QString everything = QStringLiteral(R"({"id":%1,"op":"query.run","query":{"collection":"companies/c1/things","filters":[],"orderBy":[{"field":["name"],"desc":true}]}})");
        std::vector<int> scans;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 4; ++i)
            scans.push_back(hostile.sendText(everything));
        std::vector<qint64> gets;
        // The gets run one after another until the last scan is answered; the check on open() ends
        // the loop if the server closes the hostile connection.
        while (!hostile.answered(scans.back()) && hostile.open())
            gets.push_back(timedGet(member));
        std::map<QString, int> codes;
        for (int id : scans)
            ++codes[ProbeClient::outcome(hostile.reply(id))];
        QStringList summary;
        for (const auto &[code, count] : codes)
            summary << QStringLiteral("%1 x%2").arg(code).arg(count);
        // Sorted for the median and the maximum: of 6 values the median is the one at index 3, the
        // fourth. Failed gets are -1 and sort to the front; an empty list is printed as -1.
        std::sort(gets.begin(), gets.end());
        say(QStringLiteral("4 full scans of 100,000 documents back to back: %1 in %2 ms; member gets meanwhile: %3, median %4 ms, max %5 ms")
                .arg(summary.join(QStringLiteral(", ")))
                .arg(clock.elapsed())
                .arg(gets.size())
                .arg(gets.empty() ? -1 : gets[gets.size() / 2])
                .arg(gets.empty() ? -1 : gets.back()));
    }
    {
        QElapsedTimer clock;
        clock.start();
        // The upper-case LISTEN is the only part replaced, as the match is case-sensitive. Each
        // request gets its own listen number, 1 to 40000, all on the same document.
        const QString listen = QStringLiteral(R"({"id":%1,"op":"listen.doc","listen":LISTEN,"path":"companies/c1/things/t1"})");
        std::vector<int> ids;
        for (int i = 1; i <= 40000; ++i)
            ids.push_back(hostile.sendText(QString(listen).replace(QStringLiteral("LISTEN"), QString::number(i))));
        // The time needed to hand all frames to the socket, not the time until the server has read
        // them.
        const qint64 sent = clock.elapsed();
        const qint64 member_ms = timedGet(member);
        // If the connection was closed, reply() returns at once for each missing id below, so
        // counting 40,000 of them does not wait 40,000 times.
        waitUntil([&] { return hostile.answered(ids.back()) || !hostile.open(); }, 10 * 60 * 1000);
        std::map<QString, int> codes;
        for (int id : ids)
            ++codes[ProbeClient::outcome(hostile.reply(id))];
        QStringList summary;
        for (const auto &[code, count] : codes)
            summary << QStringLiteral("%1 x%2").arg(code).arg(count);
        say(QStringLiteral("40000 listen requests on one connection (sent in %1 ms): %2, all answered after %3 ms; member get meanwhile %4 ms; RSS %5 KiB")
                .arg(sent)
                .arg(summary.join(QStringLiteral(", ")))
                .arg(clock.elapsed())
                .arg(member_ms)
                .arg(residentKiB(pid)));
        say(QStringLiteral("hostile connection afterwards: %1").arg(hostile.open() ? hostile.hello() : QStringLiteral("closed by the server")));
    }

    // 3. SIGTERM while a full scan runs.
    member.sendText(QStringLiteral(R"({"id":%1,"op":"query.run","query":{"collection":"companies/c1/things","filters":[],"orderBy":[{"field":["name"],"desc":false}]}})"));
    // Started right before the signal, so the figure covers the shutdown only.
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(pid), SIGTERM);
    // Blocks for up to 60 s without running the event loop, so the member's answer is not read
    // meanwhile. False means that the time ran out.
    const bool stopped = server.process()->waitForFinished(60 * 1000);
    say(QStringLiteral("SIGTERM during a full scan: %1 after %2 ms").arg(stopped ? QStringLiteral("exited") : QStringLiteral("still running")).arg(stopping.elapsed()));
    return 0;
}
