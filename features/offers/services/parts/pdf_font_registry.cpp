#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/features_namespace.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>

#include <mutex>

namespace features::offers {

QString PdfFontRegistry::familyOf(const QByteArray &bytes)
{
    static std::mutex mutex;
    static QHash<QByteArray, QString> families;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = families.constFind(digest);
    if (found != families.constEnd())
        return *found;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    const QString family = names.value(0);
    if (!family.isEmpty())
        families.insert(digest, family);
    return family;
}

} // namespace features::offers
