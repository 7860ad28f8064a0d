/*
 * Registers the icon font and Inter with Qt's font database on first use, trying folders beside
 * the executable before the system ones. The application object must exist by then, since both the
 * executable's folder and the font database depend on it.
 */
#include "ui/theme/app_font_loader.h"
#include "ui/ui_namespace.h"

#include "ui/theme/korvaline_vyrel_icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace ui {

namespace {

QStringList candidateDirs()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return {appDir + QStringLiteral("/data/assets/fonts"), appDir + QStringLiteral("/assets/fonts")};
}

bool addFirstExisting(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A file that exists but cannot be loaded returns -1, and the search moves on to the next
        // path.
        if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            return true;
    }
    return false;
}

bool load()
{
    QStringList iconPaths;
    for (const QString &dir : candidateDirs())
        iconPaths << dir + QStringLiteral("/materialdesignicons-webfont.ttf");
    iconPaths << QStringLiteral(
        "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf");
    // The database is asked only when no file could be added, which covers an icon font installed
    // elsewhere.
    const bool iconLoaded = addFirstExisting(iconPaths)
                            || QFontDatabase::hasFamily(KorvalineVyrelIcons::fontFamily());

    if (!QFontDatabase::hasFamily(QStringLiteral("Inter"))) {
        // Every matching file in each folder is added, not just the first, because a family can be
        // split over several files. Inter does not affect the returned result.
        for (const QString &dir : candidateDirs() + QStringList{QStringLiteral("/usr/share/fonts/opentype/inter")}) {
            const QDir d(dir);
            for (const QString &file : d.entryList({QStringLiteral("Inter-*.otf"),
                                                    QStringLiteral("Inter-*.ttf")}))
                QFontDatabase::addApplicationFont(d.filePath(file));
        }
    }
    return iconLoaded;
}

} // namespace

bool AppFontLoader::ensureLoaded()
{
    // The static runs load once, even with concurrent callers; a failure is remembered and not
    // retried.
    static const bool loaded = load();
    return loaded;
}

} // namespace ui
