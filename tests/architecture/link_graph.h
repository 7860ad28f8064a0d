#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace sourcerules {

// What each target of the build links, as the configure step wrote it (korvaline_write_link_graph
// in cmake/KorvalineHelpers.cmake): "links <target> <lib>..." and "functions <target> <source>...".
class LinkGraph {
public:
    static LinkGraph fromText(const QString &text);
    // An empty graph when the file is missing.
    static LinkGraph read(const QString &path);

    bool contains(const QString &target) const { return links_.contains(target); }
    QStringList targets() const { return links_.keys(); }
    // The back end's function sources that `target` compiles.
    QStringList functionSources(const QString &target) const { return functions_.value(target); }

    // The shortest chain of links from `from` to a library that `wanted` accepts, `from` first;
    // empty when there is none.
    QStringList pathTo(const QString &from, const std::function<bool(const QString &)> &wanted) const;

private:
    QHash<QString, QStringList> links_;
    QHash<QString, QStringList> functions_;
};

// Qt Widgets and the libraries of screens: the *_ui libraries, the shell, the UI foundation, the
// shared controls and the application's own screens.
bool isScreensLibrary(const QString &target);

// Qt's libraries of a desktop: GUI, Widgets, D-Bus (and QCoro's D-Bus), which a headless server
// machine should not need to install.
bool isDesktopQtLibrary(const QString &target);

// A library of ours that is not the back end's: the features' clients (repositories, services,
// controllers), core's client part, the engine and plugins they run on, and every screen. The
// back end's side is the back-end layer (korvaline_cloud*), the features' and core's domains and
// back ends, what registers them, and the server itself.
bool isClientLibrary(const QString &target);

// The folder of a feature that holds its back end: backend/, and functions/ in the orders
// feature, which keeps its own layout.
bool isBackEndFolder(const QString &folder);

} // namespace sourcerules
