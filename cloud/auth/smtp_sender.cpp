/*
 * Delivers one finished message over SMTP with a fresh libcurl handle for each attempt. send()
 * translates the deployment's settings into a Submission, submit() decides whether a second
 * attempt without certificate checks is allowed, and perform() runs one blocking transfer. During
 * that transfer libcurl pulls the message through readPayload and reports the server's lines to
 * keepServerLine.
 */
#include "cloud/auth/smtp_sender.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace cloud {

namespace {

struct Upload {
    const QByteArray *data;
    qsizetype offset = 0;
};

// Copies the next piece of the message and moves the offset on. With 100000 bytes to send and room
// for 65536, the calls return 65536, then 34464, then 0, which tells libcurl that the message is
// complete.
size_t readPayload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t chunk = std::min(left, size * count);
    std::memcpy(buffer, upload->data->constData() + upload->offset, chunk);
    upload->offset += qsizetype(chunk);
    return chunk;
}

// Keeps only the last line the server sent. What the client sent (the AUTH line among it) is
// never looked at.
int keepServerLine(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    // Blank lines don't replace the last real answer, and the stored text is capped at 512
    // characters.
    if (!line.isEmpty())
        *static_cast<QString *>(userData) = line.left(512);
    // libcurl expects 0 from a debug callback.
    return 0;
}

struct Attempt {
    CURLcode code = CURLE_OK;
    QString error;
    QString serverAnswer;
};

Attempt perform(const SmtpSender::Submission &s, bool verifyCertificate)
{
    static std::once_flag initialised;
    // Global set-up runs once per process, however many worker threads send at the same time.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Attempt attempt;
    CURL *curl = curl_easy_init();
    if (!curl) {
        attempt.code = CURLE_FAILED_INIT;
        attempt.error = QStringLiteral("the mail library could not start");
        return attempt;
    }

    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(s.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), s.host)
                               .arg(s.port)
                               .toUtf8();
    const QByteArray from = '<' + s.envelopeFrom.toUtf8() + '>';
    std::vector<QByteArray> to;
    curl_slist *recipients = nullptr;
    for (const QString &recipient : s.recipients) {
        to.push_back('<' + recipient.toUtf8() + '>');
        // The list copies each string, but libcurl only borrows the list itself, so it is freed
        // after the transfer.
        recipients = curl_slist_append(recipients, to.back().constData());
    }
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    // A new offset for each attempt makes a second one send the message from its first byte. Only
    // a pointer to the message is held, so the submission must outlive the transfer.
    Upload upload{&s.message};
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // This limit covers the whole transfer, the connection phase included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // The verbose channel goes to the callback only, which keeps the server's last line.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &keepServerLine);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &attempt.serverAnswer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // TLS is required, not merely tried.
    if (s.requireTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyCertificate ? 1L : 0L);
    // 2 demands that the certificate matches the host name; 0 skips that check.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyCertificate ? 2L : 0L);
    if (!s.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    attempt.code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (attempt.code != CURLE_OK) {
        const QString reason = QString::fromUtf8(errorText).trimmed();
        // The error buffer can stay empty on failure, so the generic text for the code stands in
        // and a failed attempt still gives a reason.
        attempt.error = reason.isEmpty() ? QString::fromUtf8(curl_easy_strerror(attempt.code)) : reason;
    }
    return attempt;
}

} // namespace

QString SmtpSender::send(const DeploymentSettings::Smtp &server, const QString &envelopeFrom,
                         const QString &recipient, const QByteArray &message)
{
    Submission s;
    s.host = server.host;
    s.port = server.port;
    s.user = server.user;
    s.password = server.password;
    s.implicitTls = server.tls == DeploymentSettings::SmtpTls::Tls;
    // A deployment that names no encryption (a relay on the same host) is taken at its word.
    s.requireTls = server.tls != DeploymentSettings::SmtpTls::None;
    s.envelopeFrom = envelopeFrom;
    s.recipients = {recipient};
    s.message = message;
    return submit(s).error;
}

// Only a failed certificate check can lead to a second attempt, and only when the submission
// accepts that; other errors are returned at once. The outcome then describes the second attempt
// alone, with certificateAccepted set even if that one fails too.
SmtpSender::Outcome SmtpSender::submit(const Submission &submission)
{
    Outcome outcome;
    Attempt attempt = perform(submission, true);
    if (attempt.code == CURLE_PEER_FAILED_VERIFICATION && submission.acceptBadCertificate) {
        // The failed handshake came before the login, so the server has seen nothing yet; the
        // second connection is the one delivery attempt.
        outcome.certificateAccepted = true;
        attempt = perform(submission, false);
    }
    outcome.sent = attempt.code == CURLE_OK;
    outcome.error = attempt.error;
    outcome.serverAnswer = attempt.serverAnswer;
    return outcome;
}

} // namespace cloud
