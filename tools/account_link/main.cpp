// korvaline-auth: applies the link of an account e-mail (address verification, password reset)
// to the database on this machine. The links point at no web server, so whoever receives one
// hands it to this command on the computer that holds the database.

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/storage_factory.h"

#include "korvaline_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

#include <iostream>
#include <string>

#if defined(Q_OS_UNIX)
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// One buffered stream for all messages. A prompt has no line break to end it, so it needs
// Qt::flush, or it could sit in the buffer while the read waits.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Decides whether readSecretLine prompts and hides the typing, and whether apply asks twice.
// Outside Unix it is false, so input there is read as if piped.
bool stdinIsTerminal()
{
#if defined(Q_OS_UNIX)
    return isatty(STDIN_FILENO);
#else
    return false;
#endif
}

// Reads one line from stdin; when a person is typing, without echoing it.
std::optional<QString> readSecretLine(const QString &prompt)
{
#if defined(Q_OS_UNIX)
    const bool typing = stdinIsTerminal();
    termios saved{};
    if (typing) {
        err() << prompt << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#endif
    std::string line;
    // Fails when input ends before a single character. An empty line gives an empty string, not
    // nullopt, and a last line without a line break still counts.
    const bool got = bool(std::getline(std::cin, line));
#if defined(Q_OS_UNIX)
    if (typing) {
        // Put back before either return below; otherwise the shell would stay without echo after
        // the program ends. The line break stands in for the Enter key, which was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err() << "\n" << Qt::flush;
    }
#endif
    if (!got)
        return std::nullopt;
    // Input with Windows line ends leaves a carriage return behind: "secret" would arrive with one
    // extra character and set a password that nobody can type.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// Two codes get wording that suits a link; others keep the back end's own message.
QString explain(const cloud::BackEndException &e)
{
    if (e.code() == QLatin1String("expired-action-code"))
        return QStringLiteral("the link has expired; ask for a new e-mail");
    if (e.code() == QLatin1String("invalid-action-code"))
        return QStringLiteral("the link is not valid or has already been used");
    return e.message();
}

// Returns the exit code; a standard exception becomes a message and 1. `mode` must be one of the
// two that main lets through, since whatever is not kVerifyEmail is handled as a password reset.
// The strings come by value so the coroutine's frame owns them across each co_await; `auth` is a
// reference and must outlive the task.
QCoro::Task<int> apply(cloud::AccountClient &auth, QString mode, QString code)
{
    try {
        if (mode == cloud::AccountMailer::kVerifyEmail) {
            co_await auth.applyActionCode(code);
            QTextStream(stdout) << "The e-mail address is verified.\n";
            co_return 0;
        }
        // Asked before the password, so a dead link ends here and nobody types in vain. The answer
        // also names the account in the prompt.
        const QString email = co_await auth.verifyPasswordResetCode(code);
        const auto password = readSecretLine(QStringLiteral("New password for %1: ").arg(email));
        if (!password) {
            err() << "korvaline-auth: no password given\n";
            co_return 1;
        }
        // A typing mistake cannot be seen without echo, so a person enters the password twice,
        // while piped input needs one line. End of input at the second prompt counts as a
        // mismatch.
        if (stdinIsTerminal()) {
            const auto again = readSecretLine(QStringLiteral("Once more: "));
            if (!again || *again != *password) {
                err() << "korvaline-auth: the two passwords differ\n";
                co_return 1;
            }
        }
        co_await auth.confirmPasswordReset(code, *password);
        QTextStream(stdout) << "The password of " << email << " is changed.\n";
        co_return 0;
    } catch (const cloud::BackEndException &e) {
        err() << "korvaline-auth: " << explain(e) << "\n";
    } catch (const std::exception &e) {
        err() << "korvaline-auth: " << e.what() << "\n";
    }
    co_return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The same names as the application, so the default database is the application's.
    QCoreApplication::setOrganizationName(QStringLiteral(KORVALINE_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KORVALINE_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVALINE_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Applies the link of a Korvaline account e-mail: verifies the address, or sets a new "
        "password read from standard input."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The database file (default: the deployment's)."),
                                      QStringLiteral("path"));
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("apply"), QStringLiteral("The command: apply."));
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("The link from the e-mail."));
    // Exits by itself on --help, --version and unknown options, so the code below sees only
    // arguments that could be parsed.
    parser.process(application);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2 || arguments.first() != QLatin1String("apply")) {
        err() << "usage: korvaline-auth [--database PATH] apply LINK\n";
        return 2;
    }
    // Just the query part counts; host and path are not looked at. A link ending in "oobCode=abc"
    // gives the code "abc", and trimmed() drops blanks picked up when pasting.
    const QUrlQuery query(QUrl(arguments.at(1).trimmed()));
    const QString mode = query.queryItemValue(QStringLiteral("mode"));
    const QString code = query.queryItemValue(QStringLiteral("oobCode"));
    if (code.isEmpty()
        || (mode != cloud::AccountMailer::kVerifyEmail && mode != cloud::AccountMailer::kResetPassword)) {
        err() << "korvaline-auth: this is not the link of a Korvaline account e-mail\n";
        return 2;
    }

    cloud::DeploymentSettings settings = cloud::DeploymentSettings::current();
    if (parser.isSet(database))
        settings.databasePath = parser.value(database);

    // Never lay out a new database here: the application does that, with its documents first.
    if (!QFileInfo::exists(settings.databasePath)) {
        err() << "korvaline-auth: there is no database at " << settings.databasePath << "\n";
        return 1;
    }
    // Never adopt a file that is not the application's store: no journal switch, no tables.
    cloud::StoreFile::Options existingOnly;
    existingOnly.mayCreateFolder = false;
    existingOnly.mayCreateFile = false;
    try {
        cloud::AccountClient auth(cloud::StorageFactory::accountStore(settings, existingOnly),
                                 std::make_shared<cloud::AccountMailer>(settings));
        int exitCode = 1;
        // The lambda captures nothing: a coroutine copies its parameters into its frame, while
        // captures would stay in the lambda object. waitFor runs the event loop until the task is
        // done, so `auth` and `exitCode` outlive the references to them.
        QCoro::waitFor([](cloud::AccountClient &a, QString m, QString c, int &out) -> QCoro::Task<void> {
            out = co_await apply(a, std::move(m), std::move(c));
        }(auth, mode, code, exitCode));
        return exitCode;
    } catch (const cloud::BackEndException &e) {
        err() << "korvaline-auth: " << e.message() << "\n";
        return 1;
    }
}
