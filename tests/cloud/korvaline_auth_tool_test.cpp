#include "tests/cloud/auth_test_support.h"
#include "tests/cloud/store_file_cases.h"
#include "tests/support/test_support.h"

#include <QDateTime>
#include <QProcess>

using authtest::succeed;
using authtest::value;

namespace {

// The command that applies e-mail links, run as its own process on the test's database.
class KorvalineAuthToolTest : public authtest::AuthFixture {
protected:
    void SetUp() override
    {
        // The command runs on the real clock.
        nowMs = QDateTime::currentMSecsSinceEpoch();
        settings.accountLinkBase = QStringLiteral("https://accounts.korvaline.test/action");
        auth = makeAuth();
        value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                   QStringLiteral("secret1")));
    }

    // Exit code of `korvaline-auth apply <link>` with `input` on its standard input.
    int runTool(const QString &mode, const QString &code, const QByteArray &input = {})
    {
        QProcess tool;
        tool.start(testsupport::buildDir() + QStringLiteral("/bin/korvaline-auth"),
                   {QStringLiteral("--database"), settings.databasePath, QStringLiteral("apply"),
                    settings.accountLinkBase + QStringLiteral("?mode=") + mode
                        + QStringLiteral("&oobCode=") + code});
        tool.write(input);
        tool.closeWriteChannel();
        if (!tool.waitForFinished(60000))
            return -1;
        lastError = QString::fromUtf8(tool.readAllStandardError());
        return tool.exitCode();
    }

    std::unique_ptr<cloud::AccountClient> auth;
    QString lastError;
};

TEST_F(KorvalineAuthToolTest, VerifiesTheAddressOnce)
{
    succeed(auth->sendEmailVerification());
    const QString code = outboxCodes(cloud::AccountMailer::kVerifyEmail).value(0);
    EXPECT_EQ(runTool(cloud::AccountMailer::kVerifyEmail, code), 0) << lastError.toStdString();
    succeed(auth->reload());
    EXPECT_TRUE(auth->currentUser()->emailVerified);
    EXPECT_EQ(runTool(cloud::AccountMailer::kVerifyEmail, code), 1);
}

TEST_F(KorvalineAuthToolTest, SetsThePasswordReadFromStandardInput)
{
    succeed(auth->sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    const QString code = outboxCodes(cloud::AccountMailer::kResetPassword).value(0);
    EXPECT_EQ(runTool(cloud::AccountMailer::kResetPassword, code, "short\n"), 1);
    EXPECT_EQ(runTool(cloud::AccountMailer::kResetPassword, code, "piped in pw\n"), 0);
    value(makeAuth()->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                 QStringLiteral("piped in pw")));
    EXPECT_EQ(runTool(cloud::AccountMailer::kResetPassword, code, "another pw\n"), 1);
}

TEST_F(KorvalineAuthToolTest, LeavesAFileThatIsNotTheStoreAsItWas)
{
    succeed(auth->sendEmailVerification());
    const QString code = outboxCodes(cloud::AccountMailer::kVerifyEmail).value(0);
    const QList<std::pair<const char *, std::function<void(const QString &)>>> cases = {
        {"another program's database", &storecases::makeForeignDatabase},
        {"an empty file", [](const QString &path) { storecases::writeFile(path, QByteArray()); }},
        {"text", [](const QString &path) { storecases::writeFile(path, "not a database\n"); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir elsewhere;
        settings.databasePath = elsewhere.filePath(QStringLiteral("other.db"));
        make(settings.databasePath);
        const auto before = storecases::snapshot(elsewhere.path());
        EXPECT_EQ(runTool(cloud::AccountMailer::kVerifyEmail, code), 1);
        EXPECT_TRUE(lastError.contains(settings.databasePath)) << lastError.toStdString();
        EXPECT_EQ(storecases::snapshot(elsewhere.path()), before);
    }
}

} // namespace
