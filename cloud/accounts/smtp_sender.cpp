/*
 * Delivers a message over SMTP in one blocking libcurl transfer. send() turns the deployment's
 * settings into a Submission, and submit() runs it through perform(), a second time when a bad
 * certificate may be accepted. During the transfer libcurl calls readPayload() for the message
 * bytes and keepServerLine() for the protocol lines; both write into objects on the stack of the
 * calls above, which outlive the transfer. What they recorded is copied into the Outcome.
 */
#include "cloud/accounts/smtp_sender.h"

#include "cloud/accounts/curl_library.h"

#include <cstring>

namespace cloud {

namespace {

// Read position of one transfer. perform() makes a new one each time, so a second attempt sends
// the message from its first byte again.
struct Upload {
    const QByteArray *data;
    const std::function<bool()> *beforeEnd = nullptr;
    qsizetype offset = 0;
    bool endSent = false;
};

// libcurl calls this until it returns 0, which means end of data. With a 16384-byte buffer a
// 20000-byte message goes out as 16384, then 3616, then 0. An empty message reaches the end on the
// first call.
size_t readPayload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t left = size_t(upload->data->size() - upload->offset);
    if (left == 0 && !upload->endSent) {
        // Nothing left but the end of the data: the last moment at which the message can still
        // be taken back.
        if (upload->beforeEnd && *upload->beforeEnd && !(*upload->beforeEnd)())
            return CURL_READFUNC_ABORT;
        // Set only after beforeEnd has agreed, so an aborted transfer reports that the end was not
        // sent, and a further call would not ask again.
        upload->endSent = true;
        return 0;
    }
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
    // The data has no terminating NUL, hence the explicit size. Blank lines are skipped so that
    // they don't wipe out the last real reply.
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (!line.isEmpty())
        *static_cast<QString *>(userData) = line.left(512);
    return 0;
}

struct Attempt {
    CURLcode code = CURLE_OK;
    QString error;
    QString serverAnswer;
    bool endOfDataSent = false;
};

// Runs one connection from set-up to clean-up. Failures come back in the Attempt, including a
// library that is unavailable.
Attempt perform(const SmtpSender::Submission &s, bool verifyCertificate)
{
    Attempt attempt;
    const CurlLibrary *api = CurlLibrary::instance();
    if (!api) {
        attempt.code = CURLE_FAILED_INIT;
        attempt.error = QStringLiteral("the mail library could not be loaded");
        return attempt;
    }
    CURL *curl = api->easyInit();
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
        recipients = api->slistAppend(recipients, to.back().constData());
    }
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    Upload upload{&s.message, &s.beforeEndOfData};
    char errorText[CURL_ERROR_SIZE] = {};

    api->easySetopt(curl, CURLOPT_URL, url.constData());
    api->easySetopt(curl, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps only the pointer to this list, so it is freed after the transfer has run.
    api->easySetopt(curl, CURLOPT_MAIL_RCPT, recipients);
    api->easySetopt(curl, CURLOPT_READFUNCTION, &readPayload);
    api->easySetopt(curl, CURLOPT_READDATA, &upload);
    api->easySetopt(curl, CURLOPT_UPLOAD, 1L);
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Timeouts must not rely on signals, since this runs on a worker thread of a process with
    // several threads.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Bounds the whole transfer in seconds, the 15 for connecting included.
    api->easySetopt(curl, CURLOPT_TIMEOUT, 60L);
    // The verbose channel goes to the callback only, which keeps the server's last line.
    api->easySetopt(curl, CURLOPT_DEBUGFUNCTION, &keepServerLine);
    api->easySetopt(curl, CURLOPT_DEBUGDATA, &attempt.serverAnswer);
    api->easySetopt(curl, CURLOPT_VERBOSE, 1L);
    // TLS is required, not merely tried.
    if (s.requireTls)
        api->easySetopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The peer check covers the certificate chain; the value 2 for the host check also requires
    // the certificate to name this host. Both are switched together.
    api->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, verifyCertificate ? 1L : 0L);
    api->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, verifyCertificate ? 2L : 0L);
    if (!s.user.isEmpty()) {
        api->easySetopt(curl, CURLOPT_USERNAME, user.constData());
        api->easySetopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    attempt.code = api->easyPerform(curl);
    attempt.endOfDataSent = upload.endSent;
    api->slistFreeAll(recipients);
    api->easyCleanup(curl);
    if (attempt.code != CURLE_OK) {
        // libcurl doesn't fill the buffer for every failure; it starts zeroed, so an empty text
        // falls back to the general text for the code.
        const QString reason = QString::fromUtf8(errorText).trimmed();
        attempt.error = reason.isEmpty() ? QString::fromUtf8(api->easyStrerror(attempt.code)) : reason;
    }
    return attempt;
}

} // namespace

// Leaves acceptBadCertificate and beforeEndOfData at their defaults: a certificate that fails
// verification ends the attempt, and nothing is asked before the end of the data.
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

SmtpSender::Outcome SmtpSender::submit(const Submission &submission)
{
    Outcome outcome;
    // Verification is on for the first attempt even when a bad certificate would be accepted, so
    // certificateAccepted is set only where it really failed.
    Attempt attempt = perform(submission, true);
    if (attempt.code == CURLE_PEER_FAILED_VERIFICATION && submission.acceptBadCertificate) {
        // The failed handshake came before the login, so the server has seen nothing yet; the
        // second connection is the one delivery attempt.
        outcome.certificateAccepted = true;
        // Replaces the first attempt entirely, so the outcome's error and server answer come from
        // the second connection.
        attempt = perform(submission, false);
    }
    outcome.sent = attempt.code == CURLE_OK;
    outcome.error = attempt.error;
    outcome.serverAnswer = attempt.serverAnswer;
    outcome.endOfDataSent = attempt.endOfDataSent;
    return outcome;
}

} // namespace cloud
