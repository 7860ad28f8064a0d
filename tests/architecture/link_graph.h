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

} // namespace sourcerules
