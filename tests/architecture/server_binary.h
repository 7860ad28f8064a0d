#pragma once

#include <QString>
#include <QStringList>

namespace sourcerules {

// What a built program is made of, read from the binary itself rather than from the build's
// description of it: the shared libraries the loader maps for it, and the symbols it holds.

// The libraries of a desktop among `libraries` (ldd's lines), by name.
QStringList desktopLibraries(const QStringList &libraries);

// The demangled names of the symbols `program` defines, one a line, as `nm -C` prints them;
// empty with `error` set when nm could not be run.
QStringList definedSymbols(const QString &program, QString *error);
// The distinct classes of a controller, a page or a widget that `symbols` name (ours, in the
// features, core, common, ui or app namespaces).
QStringList screenClasses(const QStringList &symbols);

} // namespace sourcerules
