/*
 * Turns link-graph text into two maps keyed by target, one of linked libraries and one of function
 * sources, and searches the first. read() passes a file's text to fromText(), and pathTo() then
 * walks the links until the caller's predicate accepts a name. The classifiers below can serve as
 * that predicate; they judge a target by its name alone and hold no state beyond constant sets.
 */
#include "tests/architecture/link_graph.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace sourcerules {

LinkGraph LinkGraph::fromText(const QString &text)
{
    LinkGraph graph;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        // Both takeFirst() calls need a word to take, so blank lines and lone words stop here. A
        // line such as "links core" passes with no libraries left, and += still creates its entry,
        // so contains() finds the target.
        if (words.size() < 2)
            continue;
        const QString kind = words.takeFirst();
        const QString target = words.takeFirst();
        if (kind == QLatin1String("links"))
            graph.links_[target] += words;
        else if (kind == QLatin1String("functions"))
            graph.functions_[target] += words;
    }
    return graph;
}

LinkGraph LinkGraph::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LinkGraph();
    return fromText(QString::fromUtf8(file.readAll()));
}

QStringList LinkGraph::pathTo(const QString &from, const std::function<bool(const QString &)> &wanted) const
{
    // Breadth first, so the chain reported is one of the shortest.
    QHash<QString, QString> cameFrom;
    // Marking the start as seen keeps a cycle from giving it a predecessor, which would make the
    // chain loop below run forever.
    QSet<QString> seen{from};
    QStringList queue{from};
    while (!queue.isEmpty()) {
        const QString current = queue.takeFirst();
        // The start is never tested, so a screens library is asked about what it links, not about
        // itself.
        if (current != from && wanted(current)) {
            QStringList chain{current};
            // Only the start has no predecessor; its empty value() ends the loop.
            for (QString step = cameFrom.value(current); !step.isEmpty(); step = cameFrom.value(step))
                chain.prepend(step);
            return chain;
        }
        for (const QString &next : links_.value(current)) {
            if (seen.contains(next))
                continue;
            // Marked when queued, so the first and therefore shortest way to a target is the one
            // kept.
            seen.insert(next);
            cameFrom.insert(next, current);
            queue.append(next);
        }
    }
    return {};
}

bool isScreensLibrary(const QString &target)
{
    static const QSet<QString> screens = {
        QStringLiteral("Qt6::Widgets"),     QStringLiteral("Qt::Widgets"),
        QStringLiteral("korvaline_shell"),  QStringLiteral("korvaline_ui"),
        QStringLiteral("korvaline_common"), QStringLiteral("korvaline_app"),
        QStringLiteral("korvaline_user_admin_widgets"),
    };
    return screens.contains(target) || (target.startsWith(QLatin1String("korvaline_")) && target.endsWith(QLatin1String("_ui")));
}

bool isDesktopQtLibrary(const QString &target)
{
    static const QSet<QString> desktop = {
        QStringLiteral("Qt6::Gui"),   QStringLiteral("Qt::Gui"),  QStringLiteral("Qt6::Widgets"),
        QStringLiteral("Qt::Widgets"), QStringLiteral("Qt6::DBus"), QStringLiteral("Qt::DBus"),
        QStringLiteral("QCoro6::DBus"), QStringLiteral("QCoro::DBus"),
    };
    return desktop.contains(target);
}

bool isClientLibrary(const QString &target)
{
    if (!target.startsWith(QLatin1String("korvaline_")))
        return false;
    static const QSet<QString> backEnd = {
        QStringLiteral("korvaline_cloud"),
        QStringLiteral("korvaline_cloud_postgres"),
        QStringLiteral("korvaline_back_end_features"),
        QStringLiteral("korvaline_server_lib"),
    };
    // Clients are found by exclusion: korvaline_offers counts, korvaline_offers_domain does not,
    // and a new korvaline_ library counts until a name or suffix here rules it out.
    return !backEnd.contains(target) && !target.endsWith(QLatin1String("_domain"))
        && !target.endsWith(QLatin1String("_backend"));
}

bool isBackEndFolder(const QString &folder)
{
    return folder == QLatin1String("backend") || folder == QLatin1String("functions");
}

} // namespace sourcerules
