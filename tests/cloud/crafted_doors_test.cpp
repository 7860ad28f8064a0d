// The server's doors against crafted clients, on a real korvaline-server on SQLite and on
// PostgreSQL: connections that never finish their handshake, and the firm's SMTP secret, which
// the root sets and the archive e-mail uses, while no failure names where the server keeps it.
#include "tests/cloud/backend_testbed.h"
#include "tests/cloud/crafted_support.h"
#include "tests/support/one_page_pdf.h"
#include "tests/support/raw_backend_socket.h"
#include "tests/support/tls_smtp_server.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "cloud/functions/back_end_functions.h"
#include "features/offers/backend/offer_archive_email_functions.h"

#include <QSslSocket>

using namespace backendtest;
using namespace storetest;
using features::offers::OfferArchiveEmailFunctions;
using testsupport::RawBackendSocket;
using testsupport::TlsSmtpServer;
using testsupport::waitUntil;

namespace {

const QString kFirm = QStringLiteral("firmA");

QJsonObject hello()
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("version"), 1}};
}

// How many lines of the server's log tell of `event`.
int logged(const QByteArray &output, const char *event)
{
    const QByteArray needle = QByteArray(" event=") + event + ' ';
    return int(output.count(needle));
}

class ServerDoors : public BackendFixture {
protected:
    static constexpr int kPerAddressCap = 64;

    void configureServer(testsupport::KorvalineServerProcess &server) override
    {
        server.setVariable(QStringLiteral("KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS"), QString::number(kPerAddressCap));
        server.setVariable(QStringLiteral("KORVALINE_SERVER_HANDSHAKE_TIMEOUT_MS"), QStringLiteral("3000"));
    }
};

// 300 connections from one address that finish TLS and send half an upgrade: no more than the
// address's cap are ever counted, the rest are closed unread, each counted one is closed by the
// handshake limit, and clients are served meanwhile and afterwards.
TEST_P(ServerDoors, HalfFinishedUpgradesHoldNoMoreThanTheCapAndEndAtTheHandshakeLimit)
{
    std::vector<std::unique_ptr<QSslSocket>> sockets;
    for (int i = 0; i < 300; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(server->port()));
        sockets.push_back(std::move(socket));
    }
    int mostAtOnce = 0;
    const auto upgrading = [&] {
        int open = 0;
        for (const auto &socket : sockets)
            open += socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        mostAtOnce = std::max(mostAtOnce, open);
        return open;
    };
    ASSERT_TRUE(waitUntil([&] {
        upgrading();
        return std::all_of(sockets.begin(), sockets.end(), [](const auto &s) {
            return s->isEncrypted() || s->state() == QAbstractSocket::UnconnectedState;
        });
    }));
    for (const auto &socket : sockets) {
        if (socket->isEncrypted())
            socket->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n");
    }

    // Another address is served while they hold their places.
    RawBackendSocket other;
    ASSERT_TRUE(other.open(QStringLiteral("wss://[::1]:%1").arg(server->port()), server->fingerprint()));
    EXPECT_EQ(RawBackendSocket::errorCode(other.request(hello())), QString());

    ASSERT_TRUE(waitUntil([&] {
        upgrading();
        return std::all_of(sockets.begin(), sockets.end(), [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; });
    }));
    EXPECT_LE(mostAtOnce, kPerAddressCap);
    // Each was refused at once or closed by the handshake limit; none became a connection.
    ASSERT_TRUE(waitUntil([&] {
        return logged(server->output(), "connection-refused") + logged(server->output(), "handshake-timeout") >= 300;
    })) << server->output().toStdString();
    EXPECT_GE(logged(server->output(), "handshake-timeout"), kPerAddressCap);
    EXPECT_EQ(logged(server->output(), "connection-refused") + logged(server->output(), "handshake-timeout"), 300);
    EXPECT_EQ(logged(server->output(), "connected"), 1);

    // Once they are gone, the address is served again.
    RawBackendSocket again;
    ASSERT_TRUE(again.open(server->url(), server->fingerprint()));
    EXPECT_EQ(RawBackendSocket::errorCode(again.request(hello())), QString());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerDoors, ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres), modeName);

// The failure of a call: its code and its text.
std::pair<QString, QString> failureOf(cloud::FunctionCall call, const cloud::MapValue &data)
{
    std::pair<QString, QString> out;
    QCoro::waitFor([](cloud::FunctionCall c, cloud::MapValue d, std::pair<QString, QString> &result) -> QCoro::Task<void> {
        try {
            co_await c.call(std::move(d));
        } catch (const cloud::BackEndException &e) {
            result = {e.code(), e.message()};
        }
    }(std::move(call), data, out));
    return out;
}

class ArchiveSecret : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // In this process the back end serves the callables the application registers; a server
        // registers its own.
        if (!serverMode()) {
            cloud::BackEndRegistry backEnd = client().core->backEnd();
            OfferArchiveEmailFunctions::registerIn(backEnd);
        }
        root = joinFirm(client(), kFirm, QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
        succeed(operatorStore().doc(QStringLiteral("companies/firmA/modular_tank/root/offers/o1"))
                    .set(craftedtest::storedOffer(QStringLiteral("o1"), root).toFirestore()));
    }

    cloud::FunctionCall callable(const QString &name) { return client().functions().callable(name); }

    QString root;
};

// The root sets the archive account's password, the settings page stores the rest, and an
// offer's PDF goes to the archive over the firm's SMTP server with that password; the documents
// hold it sealed only.
TEST_P(ArchiveSecret, TheRootSetsTheSmtpPasswordAndTheArchiveIsMailedWithIt)
{
    TlsSmtpServer sink(TlsSmtpServer::Mode::StartTls);
    const QString password = QStringLiteral(" s3cret smtp ");
    const cloud::MapValue set = value(callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword).call({{"password", password}}));
    EXPECT_TRUE(set.at(QStringLiteral("passwordSet")).toBool());
    succeed(client().documents().doc(QStringLiteral("companies/firmA/offer_archive_config/settings"))
                .set(craftedtest::archiveMailSettings(sink.port()), cloud::SetOptions::merge()));

    const cloud::MapValue sent = value(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail)
                                           .call({{"offerId", "o1"}, {"pdf", cloud::Value::fromBytes(testsupport::onePagePdf())}, {"language", "en"}}));
    EXPECT_EQ(sent.at(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messages().size() == 1; }));
    EXPECT_TRUE(sink.messages().first().encrypted);
    EXPECT_EQ(sink.messages().first().password, password.toUtf8());
    const cloud::MapValue secret = value(operatorStore().doc(QStringLiteral("companies/firmA/offer_archive_secrets/settings")).get()).data();
    ASSERT_FALSE(secret.empty());
    for (const auto &[key, stored] : secret)
        EXPECT_FALSE(stored.toDebugString().contains(QStringLiteral("s3cret"))) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, ArchiveSecret, allModes(), modeName);

// A server whose secrets key cannot be made: setting the password fails as unavailable, and
// what the client hears names neither the key's file nor its folder nor the database.
class UnwritableSecretsKey : public ArchiveSecret {
protected:
    void configureServer(testsupport::KorvalineServerProcess &server) override
    {
        server.setVariable(QStringLiteral("KORVALINE_SERVER_SECRETS_KEY_FILE"), keyFile());
    }
    QString keyFile() const { return dir.filePath(QStringLiteral("no-such-folder/firm-secrets.key")); }
};

TEST_P(UnwritableSecretsKey, TheFailureNamesNoFileOrDatabaseOfTheServer)
{
    const auto [code, message] = failureOf(callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword), {{"password", "p"}});
    EXPECT_EQ(code, QStringLiteral("unavailable"));
    for (const QString &secret : {keyFile(), dir.path(), QStringLiteral("no-such-folder"), QStringLiteral("firm-secrets"), server->databasePath(),
                                  server->databaseUrl()}) {
        if (!secret.isEmpty())
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
    EXPECT_FALSE(message.contains(QLatin1Char('/'))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, UnwritableSecretsKey, ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres), modeName);

} // namespace
