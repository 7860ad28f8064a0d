/*
 * Checks how account mail leaves the back end: over SMTP when a server is configured, and as an
 * .eml file in the outbox folder when there is no server or it cannot be reached. When the file
 * cannot be written either, the send must fail with "unavailable". The tests adjust the fixture's
 * settings first, build the mailer or client from them afterwards, and then look at the sink's
 * messages or the folder's contents.
 */
#include "tests/cloud/auth_test_support.h"
#include "tests/cloud/smtp_sink.h"
#include "tests/support/file_size_limit.h"

#include <QFileInfo>
#include <QRegularExpression>

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

class AccountMailTest : public authtest::AuthFixture {
protected:
    void useSmtp(quint16 port)
    {
        settings.smtp.host = QStringLiteral("127.0.0.1");
        settings.smtp.port = port;
        settings.smtp.tls = cloud::DeploymentSettings::SmtpTls::None;
        settings.smtp.sender = QStringLiteral("Korvaline Accounts <accounts@korvaline.test>");
    }

    QStringList outboxFiles() const
    {
        return QDir(settings.outboxDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
    }
};

TEST_F(AccountMailTest, ResetMailGoesOutOverSmtpAndItsLinkWorks)
{
    SmtpSink sink;
    useSmtp(sink.port());
    auto auth = makeAuth();
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                               QStringLiteral("secret1")));

    succeed(auth->sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    ASSERT_EQ(sink.messages().size(), 1);
    const SmtpSink::Message &mail = sink.messages().first();
    // The envelope carries the bare address, while the From header below keeps the display name,
    // although both come from the one sender setting.
    EXPECT_EQ(mail.from, QByteArray("<accounts@korvaline.test>"));
    EXPECT_EQ(mail.recipients, QList<QByteArray>{"<ada@example.com>"});
    EXPECT_TRUE(mail.data.contains("To: <ada@example.com>\r\n"));
    EXPECT_TRUE(mail.data.contains("From: Korvaline Accounts <accounts@korvaline.test>\r\n"));
    EXPECT_TRUE(outboxFiles().isEmpty());

    const auto code = QRegularExpression(QStringLiteral("mode=resetPassword&oobCode=([A-Za-z0-9_-]+)"))
                          .match(QString::fromUtf8(mail.data));
    ASSERT_TRUE(code.hasMatch());
    succeed(auth->confirmPasswordReset(code.captured(1), QStringLiteral("from-the-mail")));
    value(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                           QStringLiteral("from-the-mail")));
}

TEST_F(AccountMailTest, WithoutAServerTheMailIsAPrivateOutboxFile)
{
    cloud::AccountMailer mailer(settings);
    succeed(mailer.sendVerification(QStringLiteral("ada@example.com"), QStringLiteral("c0de")));
    const QStringList files = outboxFiles();
    ASSERT_EQ(files.size(), 1);
    const QString path = QDir(settings.outboxDir).filePath(files.first());
    // The mask keeps the group and other read bits, so an empty result means that neither may read
    // the one-time code in the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("To: <ada@example.com>\r\n"));
    EXPECT_TRUE(text.contains("korvaline-auth://action?mode=verifyEmail&oobCode=c0de"));
}

TEST_F(AccountMailTest, MailTheServerRefusesIsKeptInTheOutbox)
{
    // The probe takes a port the system picks and gives it up at the end of the block, which
    // leaves a number where a connection should be refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    useSmtp(closedPort);
    cloud::AccountMailer mailer(settings);
    succeed(mailer.sendPasswordReset(QStringLiteral("ada@example.com"), QStringLiteral("c0de")));
    EXPECT_EQ(outboxFiles().size(), 1);
}

TEST_F(AccountMailTest, MailThatCannotBeKeptAnywhereIsAnError)
{
    // The parent of the outbox path is created below as a plain file, so the folder cannot be
    // made.
    settings.outboxDir = dir.filePath(QStringLiteral("blocked/outbox"));
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    cloud::AccountMailer mailer(settings);
    EXPECT_EQ(failure(mailer.sendVerification(QStringLiteral("ada@example.com"),
                                              QStringLiteral("c0de"))),
              QStringLiteral("unavailable"));
}

TEST_F(AccountMailTest, AFullDiskLeavesNoHalfWrittenMailAndSaysSo)
{
    cloud::AccountMailer mailer(settings);
    QString code;
    {
        // The send runs inside this block and its code is carried out in a variable, so the checks
        // below run after the limit object is gone.
        testsupport::FileSizeLimit disk(256);
        code = failure(mailer.sendVerification(QStringLiteral("ada@example.com"), QStringLiteral("c0de")));
    }
    EXPECT_EQ(code, QStringLiteral("unavailable"));
    // Hidden files are listed and no name filter is used, so a leftover temporary file fails the
    // test too; outboxFiles() would see *.eml alone.
    EXPECT_EQ(QDir(settings.outboxDir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
