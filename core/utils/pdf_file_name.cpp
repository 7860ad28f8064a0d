#include "core/utils/pdf_file_name.h"

namespace core {

QString safePdfFileName(const QString &fileName)
{
    constexpr qsizetype maxFileNameBytes = 255;
    const QString pdfSuffix = QStringLiteral(".pdf");

    QString clean;
    clean.reserve(fileName.size());
    for (const QChar c : fileName) {
        // Cc covers C0, DEL and C1; they could fake line breaks in a dialog or a log.
        if (c.category() == QChar::Other_Control)
            continue;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            clean += QLatin1Char('_');
        else
            clean += c;
    }
    clean = clean.trimmed();

    QString stem = clean;
    if (stem.endsWith(pdfSuffix, Qt::CaseInsensitive))
        stem.chop(pdfSuffix.size());
    // Names made of dots only would point at this folder or its parent.
    if (stem.isEmpty() || stem.count(QLatin1Char('.')) == stem.size())
        stem = QStringLiteral("document");

    // Cut whole characters (never half of a surrogate pair) until the name fits in 255 bytes.
    const qsizetype budget = maxFileNameBytes - pdfSuffix.toUtf8().size();
    while (stem.toUtf8().size() > budget) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + pdfSuffix;
}

} // namespace core
