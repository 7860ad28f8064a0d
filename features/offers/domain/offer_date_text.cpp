/*
 * Writes date-times as ISO 8601 text and reads such text back. The writers share one field layout
 * and differ in the zone mark and in whether microseconds are kept. Reading matches the shape
 * first, then checks the calendar and clock ranges, then applies the zone; parse is tryParse with
 * an exception in place of an empty result.
 */
#include "features/offers/domain/offer_date_text.h"
#include "features/features_namespace.h"

#include "core/utils/floor_div.h"
#include "core/utils/format_exception.h"

#include <QRegularExpression>

namespace features::offers {

namespace {

QString padded(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Years outside 0 to 9999 get a sign and six digits: 12024 becomes "+012024" and -5 becomes
// "-000005". The absolute value keeps the minus out of the padding.
QString yearText(int year)
{
    if (year >= 0 && year <= 9999)
        return padded(year, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(std::abs(year), 6);
}

// `micros` is the part below the millisecond, 0..999.
QString fieldsText(const QDateTime &dateTime, int micros)
{
    const QDate day = dateTime.date();
    const QTime time = dateTime.time();
    QString text = yearText(day.year()) + QLatin1Char('-') + padded(day.month(), 2) + QLatin1Char('-')
        + padded(day.day(), 2) + QLatin1Char('T') + padded(time.hour(), 2) + QLatin1Char(':')
        + padded(time.minute(), 2) + QLatin1Char(':') + padded(time.second(), 2) + QLatin1Char('.')
        + padded(time.msec(), 3);
    if (micros != 0)
        text += padded(micros, 3);
    return text;
}

} // namespace

QString OfferDateText::format(const QDateTime &dateTime)
{
    // An invalid date-time gives an empty text, which tryParse does not accept.
    if (!dateTime.isValid())
        return QString();
    if (dateTime.timeSpec() == Qt::LocalTime)
        return fieldsText(dateTime, 0);
    return fieldsText(dateTime.toUTC(), 0) + QLatin1Char('Z');
}

QString OfferDateText::formatLocal(const cloud::Timestamp &timestamp)
{
    const qint64 micros = timestamp.microsecondsSinceEpoch();
    // Floor division keeps the remainder in 0..999 before the epoch too: -1 microsecond gives -1
    // millisecond and 999 microseconds, where plain division would leave -1.
    const qint64 millis = core::floorDiv(micros, 1000);
    return fieldsText(QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime), int(micros - millis * 1000));
}

std::optional<QDateTime> OfferDateText::tryParse(const QString &text)
{
    // Separators are optional. In "20240506" the year group first takes six digits, then backs off
    // to four so that month and day can match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QString fraction = match.captured(7);
    // The fraction is cut or filled to three digits: "5" means 500 ms and "123456" means 123.
    // Absent time groups convert to 0, so a bare date is midnight.
    const int millis = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis);
    // The pattern checks digits only; month 13, 30 February or hour 25 is refused here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(day, time, Qt::LocalTime);
    QDateTime utc(day, time, Qt::UTC);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        const int offsetSeconds = (hours * 3600 + minutes * 60) * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
        // The offset is subtracted to reach UTC: 11:00 with "+03:00" gives 10800 seconds and
        // becomes 08:00.
        utc = utc.addSecs(-offsetSeconds);
    }
    return utc;
}

QDateTime OfferDateText::parse(const QString &text)
{
    if (auto parsed = tryParse(text))
        return *parsed;
    throw core::FormatException(QStringLiteral("Invalid date format: ") + text);
}

} // namespace features::offers
