#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace features::offers {

// One archive e-mail as the mail server receives it: plain text and, when given, one PDF
// attached under its file name. Every header is ASCII (texts beyond it are encoded), so no
// value can start a header of its own.
struct OfferArchiveMailMessage {
    static inline const QString kSenderName = QStringLiteral("Korvaline");

    QString fromEmail;
    QStringList recipients;
    QString subject;
    QString body;
    QByteArray pdf;
    QString pdfFileName;
    QDateTime date;
    // The Message-ID without its angle brackets, the same for every attempt of one mail so that
    // a copy is known as one; a new one for the message when empty.
    QString messageId;

    QByteArray build() const;

    // The file name fit for a header: control characters, quotes, backslashes and path
    // separators dropped; "attachment.pdf" when nothing is left.
    static QString safeFileName(const QString &fileName);
};

} // namespace features::offers
