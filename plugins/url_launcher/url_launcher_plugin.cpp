#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace plugins {

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    // Only what a person expects to open from a business application: pages, mail, phone calls
    // and local documents; never an arbitrary handler that a crafted link could name.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tel"),
                                     QStringLiteral("file")};
    return schemes.contains(url.scheme().toLower());
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    if (!canLaunch(url))
        return false;
    if (url.isLocalFile() && !hasApplicationFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlLauncher::hasApplicationFor(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // On a freedesktop system the opener is started whether or not any application takes the
    // file's type, and counts as a success; so the desktop's default for the type is asked first.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true; // nothing to ask: the opener says what it can
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!process.waitForFinished(kQueryLimitMs)) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    return process.exitStatus() == QProcess::NormalExit && !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace plugins

void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::UrlLauncherChannel>(
        QString::fromLatin1(plugins::channels::kUrlLauncher),
        std::make_shared<plugins::DesktopUrlLauncher>());
}
