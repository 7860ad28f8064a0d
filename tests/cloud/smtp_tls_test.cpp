#include "cloud/accounts/curl_library.h"
#include "cloud/accounts/run_on_worker.h"
#include "cloud/accounts/smtp_sender.h"
#include "tests/support/tls_smtp_server.h"

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using testsupport::TlsSmtpServer;

cloud::SmtpSender::Outcome submit(const cloud::SmtpSender::Submission &s)
{
    // The server answers on this thread's event loop while the client works on a worker.
    return QCoro::waitFor([](QFuture<cloud::SmtpSender::Outcome> f) -> QCoro::Task<cloud::SmtpSender::Outcome> {
        co_return co_await f;
    }(cloud::runOnWorker([s] { return cloud::SmtpSender::submit(s); })));
}

cloud::SmtpSender::Submission submissionTo(const TlsSmtpServer &server, bool implicitTls, bool acceptBadCertificate)
{
    cloud::SmtpSender::Submission s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = QStringLiteral("archive@firm.test");
    s.password = QStringLiteral("p4ss word");
    s.implicitTls = implicitTls;
    s.acceptBadCertificate = acceptBadCertificate;
    s.envelopeFrom = QStringLiteral("archive@firm.test");
    s.recipients = {QStringLiteral("a@firm.test"), QStringLiteral("b@firm.test")};
    s.message = "Subject: x\r\n\r\nhello\r\n";
    return s;
}

// The connection is encrypted or nothing is sent: the credentials and the message never cross
// a plain connection, and a certificate that fails is taken only when the settings say so.
TEST(SmtpTlsTest, TheMessageTravelsEncryptedOrNotAtAll)
{
    struct Case {
        const char *name;
        TlsSmtpServer::Mode mode;
        bool implicitTls;
        bool acceptBadCertificate;
        bool sent;
    };
    const Case cases[] = {
        {"STARTTLS, bad certificate accepted", TlsSmtpServer::Mode::StartTls, false, true, true},
        {"implicit TLS, bad certificate accepted", TlsSmtpServer::Mode::ImplicitTls, true, true, true},
        {"STARTTLS, bad certificate refused", TlsSmtpServer::Mode::StartTls, false, false, false},
        {"implicit TLS, bad certificate refused", TlsSmtpServer::Mode::ImplicitTls, true, false, false},
        {"plain-text server", TlsSmtpServer::Mode::PlainOnly, false, true, false},
    };
    for (const Case &c : cases) {
        TlsSmtpServer server(c.mode);
        const cloud::SmtpSender::Outcome outcome = submit(submissionTo(server, c.implicitTls, c.acceptBadCertificate));
        EXPECT_EQ(outcome.sent, c.sent) << c.name << ": " << outcome.error.toStdString();
        EXPECT_TRUE(server.plainCommands().isEmpty()) << c.name << ": " << server.plainCommands().join(' ').toStdString();
        if (!c.sent) {
            EXPECT_TRUE(server.messages().isEmpty()) << c.name;
            EXPECT_FALSE(outcome.error.isEmpty()) << c.name;
            EXPECT_FALSE(outcome.error.contains(QStringLiteral("p4ss"))) << c.name;
            continue;
        }
        ASSERT_EQ(server.messages().size(), 1) << c.name;
        const TlsSmtpServer::Message &m = server.messages().first();
        EXPECT_TRUE(m.encrypted) << c.name;
        EXPECT_EQ(m.user, "archive@firm.test") << c.name;
        EXPECT_EQ(m.password, "p4ss word") << c.name;
        EXPECT_EQ(m.recipients, (QList<QByteArray>{"<a@firm.test>", "<b@firm.test>"})) << c.name;
        EXPECT_TRUE(outcome.certificateAccepted) << c.name;
        EXPECT_TRUE(outcome.serverAnswer.startsWith(QStringLiteral("2"))) << c.name << ": " << outcome.serverAnswer.toStdString();
    }
}

// libcurl is loaded on the first mail; a library that is missing or is not libcurl is refused
// whole instead of leaving some entry points null.
TEST(SmtpTlsTest, TheMailLibraryIsLoadedWholeOrNotAtAll)
{
    EXPECT_FALSE(cloud::CurlLibrary::open(QStringLiteral("libkorvaline-no-such-library.so.4")).has_value());
    EXPECT_FALSE(cloud::CurlLibrary::open(QStringLiteral("libQt6Core.so.6")).has_value());

    const cloud::CurlLibrary *curl = cloud::CurlLibrary::instance();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl, cloud::CurlLibrary::instance());
    EXPECT_STREQ(curl->easyStrerror(CURLE_OK), "No error");
}

} // namespace
