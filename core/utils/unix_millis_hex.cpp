#include "core/utils/unix_millis_hex.h"

namespace core {

QString UnixMillisHex::encode(const std::optional<QDateTime> &time)
{
    // QDateTime holds whole milliseconds, so there is nothing finer to round away.
    const QDateTime moment = time.value_or(QDateTime::currentDateTimeUtc());
    return encodeMillis(moment.toMSecsSinceEpoch());
}

QString UnixMillisHex::encodeMillis(qint64 millis)
{
    return QString::number(millis, 16).toUpper();
}

} // namespace core
