#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// The lines `program` printed on its standard output when run with `arguments` to its end, blank
// ones left out; empty with `error` set when it could not be run or failed.
inline QStringList outputLines(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3 %4")
                     .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    QStringList lines;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QString trimmed = QString::fromLocal8Bit(line).trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// The shared libraries the loader maps for `program`, one ldd line each ("soname => path (...)",
// or the loader's own path alone); empty with `error` set when ldd could not be run.
inline QStringList loadedLibraries(const QString &program, QString *error)
{
    return outputLines(QStringLiteral("ldd"), {program}, error);
}

// An ldd line's library name: the soname, or the loader's path.
inline QString libraryName(const QString &line)
{
    return line.section(QStringLiteral(" => "), 0, 0).section(QLatin1Char(' '), 0, 0);
}

// Whether an ldd line names a library of a desktop: Qt GUI, Widgets or D-Bus (QCoro's too), X11,
// xcb, GL, EGL, D-Bus, fontconfig, freetype. By the library's own name, so no folder matches.
inline bool isDesktopLibrary(const QString &line)
{
    static const QRegularExpression desktop(QStringLiteral(
        R"(^(?:.*/)?lib(?:Qt\d*(?:Gui|Widgets|DBus|OpenGL|XcbQpa)|QCoro\d*DBus|X11|X11-xcb|Xext|Xrender|xcb(?:-[\w-]+)?|xkbcommon(?:-x11)?|GL|GLX|GLdispatch|OpenGL|EGL|GLESv2|dbus-1|fontconfig|freetype)\.so(?:\.|$))"));
    return desktop.match(libraryName(line)).hasMatch();
}

} // namespace testsupport
