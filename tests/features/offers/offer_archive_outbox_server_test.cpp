#include "tests/cloud/backend_testbed.h"
#include "tests/support/tls_smtp_server.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/postgres/postgres_connection.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/domain/offer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

using namespace backendtest;
using namespace features::offers;

namespace {

const QString kCompany = QStringLiteral("firmA");

QString offerPath(const QString &id)
{
    return QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(kCompany, id);
}

QString sendPath(const QString &id)
{
    return QStringLiteral("companies/%1/modular_tank/root/offer_archive_sends/%2").arg(kCompany, id);
}

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawRect(QRect(100, 100, 2000, 1000));
    }
    return bytes;
}

struct CallResult {
    bool done = false;
    cloud::MapValue answer;
    QString code;
};

QCoro::Task<void> collect(QCoro::Task<cloud::MapValue> call, std::shared_ptr<CallResult> into)
{
    try {
        into->answer = co_await std::move(call);
    } catch (const cloud::BackEndException &e) {
        into->code = e.code();
    }
    into->done = true;
}

// The offer archive e-mail on a real korvaline-server (on SQLite, on PostgreSQL), with a loopback
// mail server the test holds and releases.
class ArchiveOutboxOnAServerTest : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server) << "the outbox's restart needs the server mode";
    }

    // The firm's settings as the settings page saves them, the password through the back end.
    void configure(Client &root, quint16 port)
    {
        storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/offer_archive_config/settings").arg(kCompany))
                               .set({{"enabled", true},
                                     {"smtpHost", "127.0.0.1"},
                                     {"smtpPort", int(port)},
                                     {"smtpUsername", "archive@a.test"},
                                     {"fromEmail", "archive@a.test"},
                                     {"useSsl", false},
                                     {"ignoreBadCertificate", true},
                                     {"recipientEmails", cloud::ArrayValue{"books@a.test"}}}));
        storetest::value(root.functions().callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword).call({{"password", "s3cret smtp"}}));
    }

    void seedOffer(const QString &id, const QString &creator)
    {
        Offer o;
        o.id = id;
        o.offerNumber = id;
        o.customerTitle = QStringLiteral("Acme");
        o.city = QStringLiteral("Izmir");
        o.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        o.aFull = 3;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = 15.1;
        o.material = QStringLiteral("Galvaniz");
        o.createdByUserId = creator;
        o.priceExclVat = 100000;
        o.priceInclVat = 120000;
        storetest::succeed(operatorStore().doc(offerPath(id)).set(o.toFirestore()));
    }

    static QCoro::Task<cloud::MapValue> sendArchive(Client &on, const QString &offerId)
    {
        return on.functions().callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail).call({
            {QStringLiteral("offerId"), offerId},
            {QStringLiteral("pdf"), cloud::Value::fromBytes(onePagePdf())},
            {QStringLiteral("language"), QStringLiteral("en")},
        });
    }

    cloud::DocumentSnapshot stored(const QString &path) { return storetest::value(operatorStore().doc(path).get()); }

    // On PostgreSQL a killed server's holds (its outbox runs, a send at its end) last their
    // lease; the time they last passes at once.
    void killedServersHoldsRunOut(const QString &offerId)
    {
        if (!onPostgres())
            return;
        if (stored(sendPath(offerId)).get(QStringLiteral("state")) == cloud::Value("committing"))
            storetest::succeed(operatorStore().doc(sendPath(offerId)).update({{"leaseUntilMs", 0}}));
        cloud::PostgresConnection(server->databaseUrl(), QStringLiteral("documents")).exec(QStringLiteral("UPDATE trigger_outbox SET lease_until = 0"));
    }

    testsupport::TlsSmtpServer mail{testsupport::TlsSmtpServer::Mode::StartTls};
};

// The server is killed once the mail server has the whole message and before its answer reaches
// the back end. The offer was stamped before the message's end went out; after the restart the
// outbox finds the send at its end with nobody behind it, keeps it as sent and mails nothing
// again: the archive gets the offer once.
TEST_P(ArchiveOutboxOnAServerTest, AMailWhoseServerWasKilledBeforeTheAnswerIsMailedOnce)
{
    Client &root = client();
    const QString uid = joinFirm(root, kCompany, QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
    configure(root, mail.port());
    seedOffer(QStringLiteral("O1"), uid);

    mail.holdNextMessage();
    auto pending = std::make_shared<CallResult>();
    QCoro::Task<void> sending = collect(sendArchive(root, QStringLiteral("O1")), pending);
    ASSERT_TRUE(testsupport::waitUntil([&] { return mail.messages().size() == 1; }));
    const cloud::Value stamp = stored(offerPath(QStringLiteral("O1"))).get(QStringLiteral("archiveEmailSentAt"));
    EXPECT_TRUE(stamp.isString()) << "the message's end went out before the offer's stamp stood";
    server->kill();
    mail.release();
    killedServersHoldsRunOut(QStringLiteral("O1"));
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(sendPath(QStringLiteral("O1"))).get(QStringLiteral("state")) == cloud::Value("sent"); }));
    EXPECT_EQ(stored(sendPath(QStringLiteral("O1"))).get(QStringLiteral("unconfirmed")), cloud::Value(true));
    EXPECT_EQ(stored(offerPath(QStringLiteral("O1"))).get(QStringLiteral("archiveEmailSentAt")), stamp);
    EXPECT_EQ(mail.messages().size(), 1);

    // Another computer asks again: the offer is archived, nothing more is mailed.
    Client &other = connect();
    storetest::value(other.auth().signInWithEmailAndPassword(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
    const cloud::MapValue again = storetest::value(sendArchive(other, QStringLiteral("O1")));
    EXPECT_EQ(again.at(QStringLiteral("status")).toString(), QStringLiteral("already-sent"));
    EXPECT_EQ(mail.messages().size(), 1);
    EXPECT_TRUE(mail.refused().isEmpty());
}

// A mail server that refuses the message and then is gone: the request stands, and the outbox
// sends it at the back end's next start, to the server the settings name by then.
TEST_P(ArchiveOutboxOnAServerTest, AMailThatFailedIsSentByTheOutboxAtTheNextStart)
{
    Client &root = client();
    const QString uid = joinFirm(root, kCompany, QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
    seedOffer(QStringLiteral("O2"), uid);
    {
        testsupport::TlsSmtpServer refusing(testsupport::TlsSmtpServer::Mode::StartTls);
        configure(root, refusing.port());
        refusing.refuseMessages(true);
        EXPECT_EQ(storetest::failure(sendArchive(root, QStringLiteral("O2"))), QStringLiteral("unavailable"));
        EXPECT_GE(refusing.refused().size(), 1);
        EXPECT_TRUE(refusing.messages().isEmpty());
        // The outbox's own retry may be under way against the refusing server. The mail server
        // goes only once no conversation is left: one cut between the message's end and the
        // refusal would rightly count as maybe taken. Once refused, the request waits queued
        // again and the offer carries no stamp.
        refusing.close();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return refusing.openConnections() == 0
                   && stored(sendPath(QStringLiteral("O2"))).get(QStringLiteral("state")) == cloud::Value("queued")
                   && !stored(offerPath(QStringLiteral("O2"))).get(QStringLiteral("archiveEmailSentAt")).isString();
        }));
    }

    // Swept at the start, whatever the retry's back-off had still to wait.
    server->kill();
    storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/offer_archive_config/settings").arg(kCompany)).update({{"smtpPort", int(mail.port())}}));
    killedServersHoldsRunOut(QStringLiteral("O2"));
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(sendPath(QStringLiteral("O2"))).get(QStringLiteral("state")) == cloud::Value("sent"); }));
    EXPECT_EQ(mail.messages().size(), 1);
    EXPECT_TRUE(stored(offerPath(QStringLiteral("O2"))).get(QStringLiteral("archiveEmailSentAt")).isString());
}

INSTANTIATE_TEST_SUITE_P(OnAServer, ArchiveOutboxOnAServerTest, ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres), modeName);

} // namespace
