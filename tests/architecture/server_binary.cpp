/*
 * Reduces the lines printed by ldd and nm to short lists that a test can compare with an expected
 * one. Library names and process output come through testsupport, while the class scan works on
 * whatever symbol lines it is handed and runs nothing itself.
 */
#include "tests/architecture/server_binary.h"
#include "tests/support/shared_libraries.h"

#include <QRegularExpression>
#include <QSet>

namespace sourcerules {

QStringList desktopLibraries(const QStringList &libraries)
{
    QStringList found;
    for (const QString &line : libraries) {
        if (testsupport::isDesktopLibrary(line))
            found << testsupport::libraryName(line);
    }
    return found;
}

QStringList definedSymbols(const QString &program, QString *error)
{
    return testsupport::outputLines(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral("--defined-only"), program}, error);
}

QStringList screenClasses(const QStringList &symbols)
{
    // The suffix must end its word, so ui::OrderPageState is no Page, and a class nested in a
    // controller still yields the controller.
    static const QRegularExpression screen(QStringLiteral(
        R"(\b((?:features::\w+|core|common|ui|app)::(?:\w+::)*[A-Z]\w*(?:Controller|Page|Widget))(?=::|\b))"));
    QSet<QString> found;
    for (const QString &symbol : symbols) {
        for (const QRegularExpressionMatch &m : screen.globalMatch(symbol))
            found.insert(m.captured(1));
    }
    QStringList sorted(found.begin(), found.end());
    sorted.sort();
    return sorted;
}

} // namespace sourcerules
