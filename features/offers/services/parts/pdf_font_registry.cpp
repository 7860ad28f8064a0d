/*
 * Maps the bytes of a font file to a family name, registering the file on first use and answering
 * from a process-wide table afterwards.
 */
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/features_namespace.h"

#include <QFontDatabase>
#include <QHash>

#include <mutex>

namespace features::offers {

QString PdfFontRegistry::familyOf(const QByteArray &bytes)
{
    struct Registered {
        QByteArray bytes;
        QString family;
    };
    static std::mutex mutex;
    static QMultiHash<size_t, Registered> registered;
    // A quick hash finds the candidates; the bytes themselves decide.
    const size_t key = qHash(bytes);
    // Held across lookup and registration, so two threads asking for the same new font cannot both
    // add it.
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto it = registered.constFind(key); it != registered.constEnd() && it.key() == key; ++it) {
        if (it->bytes == bytes)
            return it->family;
    }
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    const QString family = names.value(0);
    // Bytes that gave no family are not remembered, so a later call with them tries the font
    // database again.
    if (!family.isEmpty())
        registered.insert(key, Registered{bytes, family});
    return family;
}

} // namespace features::offers
