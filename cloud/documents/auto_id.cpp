/*
 * Builds a document id by drawing each character separately from the system's random generator.
 */
#include "cloud/documents/auto_id.h"

#include <QRandomGenerator>

namespace cloud {

QString AutoId::generate()
{
    // 26 + 26 + 10 characters make 62, so bounded(62) gives 0 to 61 and never picks the
    // terminating null.
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kLength = 20;
    QString id;
    id.reserve(kLength);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < kLength; ++i)
        id.append(QLatin1Char(kAlphabet[random->bounded(62)]));
    return id;
}

} // namespace cloud
