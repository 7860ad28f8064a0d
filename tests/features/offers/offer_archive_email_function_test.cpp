#include "cloud/documents/query_snapshot.h"
#include "cloud/functions/secret_box.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/backend/offer_archive_mail_outbox.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/support/one_page_pdf.h"
#include "tests/support/tls_smtp_server.h"

#include "features/offers/domain/offer_pdf_file_name.h"

#include <QBuffer>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace offers {
namespace {

using testsupport::onePagePdf;
using testsupport::TlsSmtpServer;
using testsupport::waitUntil;

// What a hostile client would like the archive to receive its file as.
const QString kClientFileName = QStringLiteral("../../invoice.exe");

// A PDF of another writer: its cross-reference is a stream object.
QByteArray crossReferenceStreamPdf()
{
    QByteArray pdf = "%PDF-1.5\n"
                     "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                     "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 2 1] /Root 1 0 R /Length 0 >>\nstream\n\nendstream\nendobj\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Every debug line the test's calls write, so a test can show that none holds a secret.
class LogCapture {
public:
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return captured();
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        captured().clear();
    }

private:
    static QStringList &captured()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    // Worker threads may write too.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        captured().append(message);
    }
    QtMessageHandler previous_ = nullptr;
};

// The outcome of a call that the test lets run beside others.
struct Pending {
    bool done = false;
    cloud::MapValue answer;
    QString error;
};

QCoro::Task<void> runCall(cloud::FunctionCall callable, cloud::MapValue data, std::shared_ptr<Pending> out)
{
    try {
        out->answer = co_await callable.call(std::move(data));
    } catch (const cloud::BackEndException &e) {
        out->error = e.code();
    }
    out->done = true;
}

// The attachment of a message as the mail server got it: its file name and its bytes.
std::pair<QString, QByteArray> attachmentOf(const QByteArray &data)
{
    const QList<QByteArray> lines = data.split('\n');
    QString name;
    QByteArray base64;
    bool inHeaders = false, inBody = false;
    static const QRegularExpression encodedName(QStringLiteral("filename\\*=UTF-8''([^\\s;]+)"));
    static const QRegularExpression plainName(QStringLiteral("filename=\"([^\"]*)\""));
    QByteArray headers;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith("Content-Type: application/pdf")) {
            inHeaders = true;
            continue;
        }
        if (inHeaders) {
            if (line.isEmpty()) {
                inHeaders = false;
                inBody = true;
            } else {
                headers += line + ' ';
            }
            continue;
        }
        if (inBody) {
            if (line.startsWith("--"))
                break;
            base64 += line;
        }
    }
    const QString text = QString::fromLatin1(headers);
    const auto encoded = encodedName.match(text);
    if (encoded.hasMatch())
        name = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.captured(1).toLatin1()));
    else
        name = plainName.match(text).captured(1);
    return {name, QByteArray::fromBase64(base64)};
}

class OfferArchiveEmailFunctionTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        cloud::BackEndRegistry backEnd = core->backEnd();
        OfferArchiveEmailFunctions::registerIn(backEnd);
        // A failed mail waits for the test's own next request: no try of the outbox's comes
        // between a test's steps.
        core->triggerRegistry()->setRetryPolicy(3600 * 1000, 3600 * 1000, cloud::TriggerRegistry::kAttemptsPerStart);
        seed(firmA, offer(QStringLiteral("a1"), 0x1000, 1, quoter));
        seed(firmA, offer(QStringLiteral("a2"), 0x2000, 2, quoter));
        seed(firmB, offer(QStringLiteral("b1"), 0x3000, 3, ownerB));
    }

    static QString companyPath(const QString &company, const QString &rest) { return QStringLiteral("companies/%1/%2").arg(company, rest); }
    QString configPath() const { return companyPath(firmA, QStringLiteral("offer_archive_config/settings")); }
    QString secretPath() const { return companyPath(firmA, QStringLiteral("offer_archive_secrets/settings")); }
    QString guardPath(const QString &offerId) const
    {
        return companyPath(firmA, QStringLiteral("modular_tank/root/offer_archive_sends/") + offerId);
    }

    // Complete settings for `server`, stored as the settings page and the back end store them.
    void configure(const TlsSmtpServer &server, bool useSsl, bool ignoreBadCertificate = true, cloud::MapValue overrides = {})
    {
        cloud::MapValue config{{"enabled", true},
                               {"smtpHost", "127.0.0.1"},
                               {"smtpPort", int(server.port())},
                               {"smtpUsername", "archive@a.test"},
                               {"fromEmail", "archive@a.test"},
                               {"useSsl", useSsl},
                               {"ignoreBadCertificate", ignoreBadCertificate},
                               {"recipientEmails", cloud::ArrayValue{"books@a.test", " office@a.test "}},
                               {"smtpPasswordSet", true}};
        for (const auto &[key, value] : overrides)
            config[key] = value;
        succeed(store->doc(configPath()).set(config));
        setPassword(kSmtpPassword);
    }

    void setPassword(const QString &password)
    {
        if (password.isEmpty()) {
            succeed(store->doc(secretPath()).deleteDocument());
            return;
        }
        succeed(store->doc(secretPath()).set({{"smtpPasswordSealed", cloud::SecretBox(cloud::SecretBox::keyFileBeside(settings.databasePath)).seal(password)}}));
    }

    cloud::FunctionCall callable(const QString &name) { return FirebaseService::instance().functions().callable(name); }

    static cloud::MapValue archiveRequest(const QString &offerId, const QByteArray &pdf = pdfBytes())
    {
        return {{"offerId", offerId}, {"pdf", cloud::Value::fromBytes(pdf)}, {"fileName", kClientFileName}, {"language", "en"}};
    }

    // The attachment's name as the offer's PDF is named when it is shared.
    QString expectedName(const QString &offerId)
    {
        const cloud::DocumentSnapshot stored = valueOf(store->doc(offerPath(firmA, offerId)).get());
        return buildOfferSharePdfFileName(Offer::fromDocument(stored), QStringLiteral("en"));
    }

    cloud::MapValue send(const QString &offerId) { return valueOf(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail).call(archiveRequest(offerId))); }
    QString sendFailure(const QString &offerId)
    {
        return failureText(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail).call(archiveRequest(offerId)));
    }

    static QString statusOf(const cloud::MapValue &answer) { return answer.at(QStringLiteral("status")).toString(); }
    cloud::Value stampOf(const QString &offerId)
    {
        return valueOf(store->doc(offerPath(firmA, offerId)).get()).get(QStringLiteral("archiveEmailSentAt"));
    }

    static QByteArray pdfBytes()
    {
        static const QByteArray pdf = onePagePdf();
        return pdf;
    }

    static inline const QString kSmtpPassword = QStringLiteral(" s3cret smtp ");
};

// One message per offer over an encrypted connection, with the PDF attached under its name; the
// offer is stamped with a field update, and later triggers only learn that it went out.
TEST_F(OfferArchiveEmailFunctionTest, EachOfferIsMailedOnceOverStartTlsOrImplicitTls)
{
    for (const bool implicitTls : {false, true}) {
        const QString offerId = implicitTls ? QStringLiteral("a2") : QStringLiteral("a1");
        TlsSmtpServer server(implicitTls ? TlsSmtpServer::Mode::ImplicitTls : TlsSmtpServer::Mode::StartTls);
        configure(server, implicitTls);
        signInAs(QStringLiteral("quoter@a.test"), firmA);
        LogCapture log;
        const cloud::MapValue before = valueOf(store->doc(offerPath(firmA, offerId)).get()).data();

        const cloud::MapValue answer = send(offerId);
        EXPECT_EQ(statusOf(answer), QStringLiteral("sent"));
        EXPECT_TRUE(answer.at(QStringLiteral("sent")).toBool());
        ASSERT_EQ(server.messages().size(), 1);
        const TlsSmtpServer::Message &mail = server.messages().first();
        EXPECT_TRUE(mail.encrypted);
        EXPECT_EQ(mail.password, kSmtpPassword.toUtf8());
        EXPECT_EQ(mail.recipients, (QList<QByteArray>{"<books@a.test>", "<office@a.test>"}));
        const QString text = QString::fromUtf8(mail.data);
        EXPECT_TRUE(text.contains(QStringLiteral("Subject: Korvaline Offer Archive: ") + before.at(QStringLiteral("offerNumber")).toString()))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("From: Korvaline <archive@a.test>")));
        const auto [name, bytes] = attachmentOf(mail.data);
        EXPECT_EQ(name, expectedName(offerId));
        EXPECT_EQ(bytes, pdfBytes());

        // Stamped as the offer keeps its dates, and nothing else of the offer changed.
        const cloud::Value stamp = stampOf(offerId);
        ASSERT_TRUE(stamp.isString());
        EXPECT_TRUE(answer.at(QStringLiteral("archiveEmailSentAt")).isTimestamp());
        cloud::MapValue after = valueOf(store->doc(offerPath(firmA, offerId)).get()).data();
        EXPECT_TRUE(Offer::fromFirestore(offerId, after).archiveEmailSentAt.has_value());
        after.erase(QStringLiteral("archiveEmailSentAt"));
        EXPECT_EQ(after, before);

        const cloud::MapValue again = send(offerId);
        EXPECT_EQ(statusOf(again), QStringLiteral("already-sent"));
        EXPECT_FALSE(again.at(QStringLiteral("sent")).toBool());
        EXPECT_EQ(server.messages().size(), 1);
        // The certificate was accepted only because the settings say so, and the log says that
        // without any secret.
        EXPECT_TRUE(LogCapture::lines().join(u'\n').contains(QStringLiteral("failed verification and was accepted")));
        for (const QString &line : LogCapture::lines())
            EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
        LogCapture::clear();
        succeed(auth()->signOut());
    }
}

// The archive gets an offer's PDF and nothing else: bytes that are no PDF with pages are refused
// before anything is queued, mailed or stamped, and the attachment is named from the stored
// offer whatever name the client sends.
TEST_F(OfferArchiveEmailFunctionTest, OnlyAPdfWithPagesIsMailedUnderTheNameTheBackEndMakes)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    signInAs(QStringLiteral("quoter@a.test"), firmA);

    const QByteArray pdf = pdfBytes();
    QByteArray noEnd = pdf;
    noEnd.replace("%%EOF", "%%XXX");
    // Everything after the header moves; the cross-reference offset does not.
    QByteArray wrongOffset = pdf;
    wrongOffset.insert(wrongOffset.indexOf('\n') + 1, "% shifted\n");
    QByteArray noPage = crossReferenceStreamPdf();
    noPage.replace("/Type /Page /Parent", "/Type /Leaf /Parent");
    const struct {
        const char *what;
        QByteArray bytes;
    } refused[] = {
        {"an executable", QByteArray("MZ\x90\x00\x03 This program cannot be run in DOS mode.", 42)},
        {"a header and nothing else", QByteArray("%PDF-1.7\n\x00\xff binary \r\n.\r\n tail", 30)},
        {"a text naming a page", QByteArray("/Type /Page startxref 0 %%EOF")},
        {"a truncated PDF", pdf.left(pdf.size() / 2)},
        {"no end-of-file marker", noEnd},
        {"a cross-reference offset that misses", wrongOffset},
        {"no page", noPage},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(failureText(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail).call(archiveRequest(QStringLiteral("a1"), c.bytes))),
                  QStringLiteral("invalid-argument"))
            << c.what;
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(stampOf(QStringLiteral("a1")).isString());
    EXPECT_FALSE(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).exists());

    // Another writer's PDF with pages is a PDF too.
    const cloud::MapValue answer = valueOf(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail)
                                               .call(archiveRequest(QStringLiteral("a1"), crossReferenceStreamPdf())));
    EXPECT_EQ(statusOf(answer), QStringLiteral("sent"));
    ASSERT_EQ(server.messages().size(), 1);
    const auto [name, bytes] = attachmentOf(server.messages().first().data);
    EXPECT_EQ(name, QStringLiteral("Customer a1 10.08 G 1000.pdf"));
    EXPECT_EQ(name, expectedName(QStringLiteral("a1")));
    EXPECT_FALSE(QString::fromUtf8(server.messages().first().data).contains(QStringLiteral("invoice")));
    EXPECT_EQ(bytes, crossReferenceStreamPdf());
}

// Any member learns whether the archive would go out before it uploads a PDF, and nothing else.
TEST_F(OfferArchiveEmailFunctionTest, MembersAskWhetherTheArchiveIsOn)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    const auto enabled = [&] {
        const cloud::MapValue answer = valueOf(callable(OfferArchiveEmailFunctions::kGetOfferArchiveEmailState).call());
        EXPECT_EQ(answer.size(), 1u);
        return answer.at(QStringLiteral("enabled")).toBool();
    };
    signInAs(QStringLiteral("staff@a.test"), firmA);
    EXPECT_FALSE(enabled()) << "no settings";
    configure(server, false);
    EXPECT_TRUE(enabled());
    setPassword(QString());
    EXPECT_FALSE(enabled()) << "no password";
    configure(server, false, true, {{"enabled", false}});
    EXPECT_FALSE(enabled()) << "switched off";
    configure(server, false);
    succeed(auth()->signOut());

    // Another firm's member learns about its own firm only.
    signInAs(QStringLiteral("owner@b.test"), firmB);
    EXPECT_FALSE(enabled());
    succeed(auth()->signOut());
    EXPECT_EQ(failureText(callable(OfferArchiveEmailFunctions::kGetOfferArchiveEmailState).call()), QStringLiteral("unauthenticated"));
    EXPECT_EQ(server.connections(), 0);
}

// A second request while the first one's message is at its end: the offer is stamped before the
// mail server's answer, the second request joins the first, and one e-mail goes out.
TEST_F(OfferArchiveEmailFunctionTest, ASecondRequestWhileTheFirstIsSendingJoinsIt)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    server.holdNextMessage();

    auto first = std::make_shared<Pending>();
    auto firstTask = runCall(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail), archiveRequest(QStringLiteral("a1")), first);
    ASSERT_TRUE(waitUntil([&] { return server.messages().size() == 1; }));
    // The whole message reached the server only after the offer's stamp stood.
    EXPECT_TRUE(stampOf(QStringLiteral("a1")).isString());
    EXPECT_EQ(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).get(QStringLiteral("state")), cloud::Value("committing"));

    auto second = std::make_shared<Pending>();
    auto secondTask = runCall(callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail), archiveRequest(QStringLiteral("a1")), second);
    server.release();
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->error, QString());
    EXPECT_EQ(statusOf(first->answer), QStringLiteral("sent"));
    EXPECT_EQ(statusOf(second->answer), QStringLiteral("already-sent"));
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("already-sent"));
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).get(QStringLiteral("state")), cloud::Value("sent"));
}

// The back end stopped after the message's end went out and before the mail server's answer came
// back: the server may have taken it, so the outbox keeps the offer stamped and never mails it
// again.
TEST_F(OfferArchiveEmailFunctionTest, AMessageAtItsEndWhenTheBackEndStoppedIsNeverMailedAgain)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    const QString stamp = QStringLiteral("01.02.2026 10:00");
    succeed(store->doc(offerPath(firmA, QStringLiteral("a1"))).update({{"archiveEmailSentAt", stamp}}));
    succeed(store->doc(guardPath(QStringLiteral("a1")))
                .set({{"state", "committing"}, {"token", "a stopped run"}, {"owner", "a stopped back end"}, {"leaseUntilMs", qint64(1) << 50},
                      {"sentAt", stamp}, {"requests", 1}, {"pdfParts", 1}, {"offerId", "a1"}, {"language", "en"}}));
    succeed(store->doc(guardPath(QStringLiteral("a1")) + QStringLiteral("/pdf_parts/0")).set({{"bytes", cloud::Value::fromBytes(pdfBytes())}}));

    // What the start's sweep runs for the send.
    const QString path = guardPath(QStringLiteral("a1"));
    cloud::TriggerEvent event{path, {{"companyId", firmA}, {"productId", "modular_tank"}, {"offerId", "a1"}}, std::nullopt, {}, {}, {}, *store};
    succeed(OfferArchiveMailOutbox::deliver(event));
    const cloud::DocumentSnapshot kept = valueOf(store->doc(path).get());
    EXPECT_EQ(kept.get(QStringLiteral("state")), cloud::Value("sent"));
    EXPECT_EQ(kept.get(QStringLiteral("unconfirmed")), cloud::Value(true));
    EXPECT_FALSE(valueOf(store->doc(path + QStringLiteral("/pdf_parts/0")).get()).exists());
    EXPECT_EQ(stampOf(QStringLiteral("a1")), cloud::Value(stamp));

    signInAs(QStringLiteral("quoter@a.test"), firmA);
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("already-sent"));
    EXPECT_EQ(server.connections(), 0);
}

// A mail server that refuses the message at its end: the stamp set just before goes again, the
// caller hears why, and the next try sends the same message (one Message-ID for the offer).
TEST_F(OfferArchiveEmailFunctionTest, ARefusalAtTheEndTakesTheStampBackAndTheNextTrySendsTheSameMessage)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    server.refuseMessages(true);
    EXPECT_EQ(sendFailure(QStringLiteral("a1")), QStringLiteral("unavailable"));
    // The refused run's own writes start no second try: only its retry, an hour on, stays.
    ASSERT_TRUE(waitUntil([&] { return core->triggerRegistry()->pendingCount() == 1 && server.openConnections() == 0; }));
    server.refuseMessages(false);
    ASSERT_EQ(server.refused().size(), 1);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_FALSE(stampOf(QStringLiteral("a1")).isString());
    EXPECT_EQ(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).get(QStringLiteral("state")), cloud::Value("queued"));

    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("sent"));
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(stampOf(QStringLiteral("a1")).isString());
    static const QRegularExpression messageId(QStringLiteral("Message-ID: <([^>]+)>"));
    const QString refusedId = messageId.match(QString::fromUtf8(server.refused().first().data)).captured(1);
    EXPECT_FALSE(refusedId.isEmpty());
    EXPECT_EQ(messageId.match(QString::fromUtf8(server.messages().first().data)).captured(1), refusedId);
}

// Settings that cannot send: no connection is made, nothing is stamped and nothing is queued.
TEST_F(OfferArchiveEmailFunctionTest, IncompleteSettingsSendAndStampNothing)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    struct Case {
        const char *name;
        cloud::MapValue overrides;
        QString password = kSmtpPassword;
    };
    const std::vector<Case> cases = {
        {"switched off", {{"enabled", false}}},
        {"no recipients", {{"recipientEmails", cloud::ArrayValue{"", 5}}}},
        {"no password", {}, QString()},
        {"port 0", {{"smtpPort", 0}}},
        {"port 65536", {{"smtpPort", 65536}}},
        {"a recipient carrying a header", {{"recipientEmails", cloud::ArrayValue{"books@a.test\r\nBcc: spy@x.test"}}}},
        {"two addresses in one", {{"recipientEmails", cloud::ArrayValue{"books@a.test, spy@x.test"}}}},
        {"a sender with a control character", {{"fromEmail", "archive@a.test\x07"}}},
        {"a host that names a user", {{"smtpHost", "user@127.0.0.1"}}},
    };
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    for (const Case &c : cases) {
        configure(server, false, true, c.overrides);
        setPassword(c.password);
        EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("not-configured")) << c.name;
        EXPECT_FALSE(stampOf(QStringLiteral("a1")).isString()) << c.name;
        EXPECT_FALSE(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).exists()) << c.name;
    }
    succeed(store->doc(configPath()).deleteDocument());
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("not-configured"));
    EXPECT_EQ(server.connections(), 0);
}

// An offer whose discount request waits for an answer is not archived until it is answered.
TEST_F(OfferArchiveEmailFunctionTest, APendingDiscountRequestDefersTheEmail)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    const QString request = companyPath(firmA, QStringLiteral("modular_tank/root/discount_requests/r1"));
    succeed(store->doc(request).set({{"offerId", "a1"}, {"status", "pending"}}));
    signInAs(QStringLiteral("quoter@a.test"), firmA);

    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("deferred"));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(stampOf(QStringLiteral("a1")).isString());

    succeed(store->doc(request).update({{"status", "completed"}}));
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("sent"));
}

// A connection that is not safe fails the call, sends nothing and leaves the offer open for the
// next trigger; the failure names no secret.
TEST_F(OfferArchiveEmailFunctionTest, UnsafeConnectionsAreRefusedAndLeaveTheOfferOpen)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    LogCapture log;
    {
        TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
        configure(server, false, /*ignoreBadCertificate*/ false);
        EXPECT_EQ(sendFailure(QStringLiteral("a1")), QStringLiteral("unavailable"));
        EXPECT_TRUE(server.messages().isEmpty());
        EXPECT_TRUE(server.plainCommands().isEmpty());
    }
    {
        TlsSmtpServer server(TlsSmtpServer::Mode::PlainOnly);
        configure(server, false);
        EXPECT_EQ(sendFailure(QStringLiteral("a1")), QStringLiteral("unavailable"));
        EXPECT_TRUE(server.messages().isEmpty());
        // Neither the login nor the message crossed the plain connection.
        EXPECT_TRUE(server.plainCommands().isEmpty()) << server.plainCommands().join(' ').toStdString();
    }
    // Not stamped, and waiting in the outbox for the next try.
    EXPECT_FALSE(stampOf(QStringLiteral("a1")).isString());
    EXPECT_EQ(valueOf(store->doc(guardPath(QStringLiteral("a1"))).get()).get(QStringLiteral("state")), cloud::Value("queued"));
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();

    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("sent"));
}

// Callers reach only offers they see in their own firm, and only managers and the root touch
// the settings through the callables.
TEST_F(OfferArchiveEmailFunctionTest, CallersReachOnlyWhatTheRulesLetThemSee)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);

    signInAs(QStringLiteral("owner@b.test"), firmB);
    // Firm B's founder names firm A's offer: in its own firm there is no such offer.
    EXPECT_EQ(sendFailure(QStringLiteral("a1")), QStringLiteral("not-found"));
    succeed(auth()->signOut());

    signInAs(QStringLiteral("staff@a.test"), firmA);
    EXPECT_EQ(sendFailure(QStringLiteral("a1")), QStringLiteral("permission-denied"));
    EXPECT_EQ(sendFailure(QStringLiteral("../b1")), QStringLiteral("invalid-argument"));
    for (const QString &name : {OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword, OfferArchiveEmailFunctions::kGetOfferArchiveSmtpPasswordState}) {
        EXPECT_EQ(failureText(callable(name).call({{"password", "mine now"}})), QStringLiteral("permission-denied")) << name.toStdString();
    }
    EXPECT_EQ(server.connections(), 0);
    const auto secret = valueOf(store->doc(secretPath()).get());
    EXPECT_EQ(cloud::SecretBox(cloud::SecretBox::keyFileBeside(settings.databasePath)).open(secret.get(QStringLiteral("smtpPasswordSealed")).toString()), kSmtpPassword);
    succeed(auth()->signOut());

    // A member who sees every offer archives one it did not make.
    signInAs(QStringLiteral("viewer@a.test"), firmA);
    EXPECT_EQ(statusOf(send(QStringLiteral("a1"))), QStringLiteral("sent"));
}

// The settings page writes the password once and learns afterwards only whether one is set.
TEST_F(OfferArchiveEmailFunctionTest, TheRootSetsThePasswordAndLearnsOnlyWhetherOneIsSet)
{
    TlsSmtpServer server(TlsSmtpServer::Mode::StartTls);
    configure(server, false);
    setPassword(QString());
    succeed(store->doc(configPath()).update({{"smtpPasswordSet", false}}));
    signInAs(QStringLiteral("owner@a.test"), firmA);

    const auto set = valueOf(callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword).call({{"password", kSmtpPassword}}));
    EXPECT_TRUE(set.at(QStringLiteral("passwordSet")).toBool());
    EXPECT_TRUE(valueOf(client().doc(configPath()).get()).get(QStringLiteral("smtpPasswordSet")).toBool());
    const auto state = valueOf(callable(OfferArchiveEmailFunctions::kGetOfferArchiveSmtpPasswordState).call());
    EXPECT_TRUE(state.at(QStringLiteral("passwordSet")).toBool());
    EXPECT_FALSE(state.count(QStringLiteral("password")) || state.count(QStringLiteral("smtpPassword")));
    const QString sealed = valueOf(store->doc(secretPath()).get()).get(QStringLiteral("smtpPasswordSealed")).toString();
    EXPECT_FALSE(sealed.contains(QStringLiteral("s3cret")));

    const auto cleared = valueOf(callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword).call({{"password", ""}}));
    EXPECT_FALSE(cleared.at(QStringLiteral("passwordSet")).toBool());
    EXPECT_FALSE(valueOf(store->doc(secretPath()).get()).exists());
}

} // namespace
} // namespace offers
