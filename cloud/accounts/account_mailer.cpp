/*
 * Composes the verification and password-reset messages as plain-text mail and hands them to a
 * worker thread, so the event loop doesn't wait for the mail server or the disk. Both send methods
 * build a body around actionLink() and pass it to deliver(), which composes the whole message
 * once, tries SMTP when a host is configured and otherwise writes the same bytes to the outbox.
 * Helpers report failure as a non-empty string; only deliver() turns one into a BackEndException,
 * and only when the outbox failed too.
 */
#include "cloud/accounts/account_mailer.h"

#include "cloud/atomic_file.h"
#include "cloud/accounts/run_on_worker.h"
#include "cloud/accounts/smtp_sender.h"
#include "cloud/back_end_exception.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QUrl>
#include <QUrlQuery>

#include <sodium.h>

namespace cloud {

namespace {

// Two hex digits per byte, so randomHex(16) gives 32 characters. The bytes come from libsodium's
// generator, which overwrites the uninitialised buffer completely.
QString randomHex(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    randombytes_buf(random.data(), size_t(random.size()));
    return QString::fromLatin1(random.toHex());
}

// "Name <address>" or a bare address; a header value never carries a line break.
QString headerSafe(QString value)
{
    // A CR or LF left in the value would end the header early and let the rest of it pass as
    // further header lines.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value.trimmed();
}

// SMTP wants the bare address without the display name. For "Name <box>" the brackets sit at 5 and
// 9, so mid(6, 3) yields "box". Searching from the end keeps a bracket inside the display name
// from being taken for the start of the address.
QString envelopeAddress(const QString &sender)
{
    const qsizetype open = sender.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = sender.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return sender.mid(open + 1, close - open - 1).trimmed();
    return sender.trimmed();
}

// Expects sender and recipient already passed through headerSafe(), since they're placed into the
// headers unchanged. The empty line after the last header is what separates the headers from the
// body.
QByteArray compose(const QString &sender, const QString &recipient, const QString &subject,
                   const QString &body)
{
    QString text;
    text += QStringLiteral("From: ") + sender + QStringLiteral("\r\n");
    text += QStringLiteral("To: <") + recipient + QStringLiteral(">\r\n");
    text += QStringLiteral("Subject: ") + subject + QStringLiteral("\r\n");
    text += QStringLiteral("Date: ")
        + QDateTime::currentDateTime().toString(Qt::RFC2822Date) + QStringLiteral("\r\n");
    text += QStringLiteral("Message-ID: <") + randomHex(16) + QStringLiteral("@korvaline>\r\n");
    text += QStringLiteral("MIME-Version: 1.0\r\n");
    text += QStringLiteral("Content-Type: text/plain; charset=UTF-8\r\n");
    text += QStringLiteral("Content-Transfer-Encoding: 8bit\r\n\r\n");
    // Mail lines end in CRLF. Existing CRLFs are reduced to LF first, because replacing LF
    // directly would turn "\r\n" into "\r\r\n".
    QString normalised = body;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += normalised;
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    return text.toUtf8();
}

// Empty on success, else the reason.
QString writeToOutbox(const QString &folder, const QString &purpose, const QByteArray &message)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QStringLiteral("the outbox folder cannot be created");
    // The UTC time down to the millisecond makes the files sort by age, and eight random hex
    // digits keep two messages of the same millisecond apart.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))
        + QLatin1Char('-') + randomHex(4) + QLatin1Char('-') + purpose + QStringLiteral(".eml");
    const QString failure = AtomicFile::write(QDir(folder).filePath(name), message,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty())
        return QStringLiteral("the outbox file cannot be written: ") + failure;
    return {};
}

constexpr const char *kLinkHint =
    "If the link does not open, pass it to the korvaline-auth command on the computer that "
    "holds the Korvaline database.";

} // namespace

AccountMailer::AccountMailer(DeploymentSettings settings)
    : settings_(std::move(settings))
{
}

// Starts from the query already in accountLinkBase, so parameters configured there survive. Full
// encoding leaves no spaces or raw non-ASCII characters that could break the link in a plain-text
// mail.
QString AccountMailer::actionLink(const QString &mode, const QString &code) const
{
    QUrl url(settings_.accountLinkBase);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("mode"), mode);
    query.addQueryItem(QStringLiteral("oobCode"), code);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<void> AccountMailer::sendVerification(QString email, QString code)
{
    // The three values go into one arg() call on purpose: the encoded link can hold sequences such
    // as %20, which a chained arg() would take for a placeholder. The "3 days" in the text has to
    // match AccountClient::kVerifyEmailLifetimeMs.
    const QString body =
        QStringLiteral("Hello,\n\nFollow this link to verify your e-mail address %1 for Korvaline. "
                       "It works once and expires in 3 days.\n\n%2\n\n%3\n\n"
                       "If you did not ask for this, you can ignore this e-mail.\n")
            .arg(email, actionLink(kVerifyEmail, code), QLatin1String(kLinkHint));
    co_await deliver(email, kVerifyEmail, QStringLiteral("Verify your e-mail address for Korvaline"),
                     body);
}

QCoro::Task<void> AccountMailer::sendPasswordReset(QString email, QString code)
{
    // The "1 hour" here has to match AccountClient::kPasswordResetLifetimeMs.
    const QString body =
        QStringLiteral("Hello,\n\nFollow this link to choose a new Korvaline password for %1. "
                       "It works once and expires in 1 hour.\n\n%2\n\n%3\n\n"
                       "If you did not ask for this, you can ignore this e-mail; your password "
                       "stays as it is.\n")
            .arg(email, actionLink(kResetPassword, code), QLatin1String(kLinkHint));
    co_await deliver(email, kResetPassword, QStringLiteral("Reset your Korvaline password"), body);
}

QCoro::Task<void> AccountMailer::deliver(QString recipient, QString purpose, QString subject,
                                         QString body)
{
    const QString sender = headerSafe(settings_.smtp.sender);
    const QByteArray message = compose(sender, headerSafe(recipient), subject, body);
    // Settings are copied into locals so that the worker's lambda captures values only and never
    // reaches into this object from another thread.
    const DeploymentSettings::Smtp server = settings_.smtp;
    const QString outbox = settings_.outboxDir;

    // Named before it is awaited: GCC 12 mishandles temporaries with destructors inside a
    // co_await expression.
    auto delivery = runOnWorker([=]() -> QString {
        if (!server.host.isEmpty()) {
            const QString smtpError =
                SmtpSender::send(server, envelopeAddress(sender), recipient, message);
            if (smtpError.isEmpty())
                return {};
            // A refused delivery isn't an error for the caller: it's logged and the message falls
            // through to the outbox.
            qDebug().noquote() << "Account e-mail not sent, keeping it in the outbox:" << smtpError;
        }
        return writeToOutbox(outbox, purpose, message);
    });
    const QString failure = co_await delivery;
    if (!failure.isEmpty()) {
        throw BackEndException(QStringLiteral("accounts"),
                                QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The account e-mail could not be kept: ") + failure);
    }
}

} // namespace cloud
