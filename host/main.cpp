#include "engine/engine_project.h"
#include "host/command_line.h"
#include "host/font_configuration_warm_up.h"
#include "host/host_application.h"
#include "host/host_icon_engine.h"
#include "host/host_window.h"
#include "host/startup_probe.h"
#include "host/termination_signal.h"
#include "host/win/console.h"
#include "korvaline_version.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    host::AttachParentConsoleOrOpenUnderDebugger();

    const std::vector<std::string> arguments = host::GetCommandLineArgumentsUtf8(argc, argv);
    // Answered before anything needs a display, so they work in any terminal.
    if (const auto answer = host::InformationRequested(arguments, KORVALINE_PRODUCT_NAME, KORVALINE_VERSION_TEXT)) {
        std::fputs(answer->c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }

    host::InitializeComForThread();
    // Started first: it runs beside everything up to the first text.
    const host::FontConfigurationWarmUp fontConfiguration;

    host::HostApplication application(argc, argv);
    host::StartupProbe::installIfRequested();
    // The module reads its version and names its preferences folder after these.
    QCoreApplication::setOrganizationName(QStringLiteral(KORVALINE_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KORVALINE_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVALINE_VERSION_TEXT));
    QApplication::setWindowIcon(host::HostIconEngine::applicationIcon());
    // The main window decides when the loop ends, not the last window that happens to close.
    QApplication::setQuitOnLastWindowClosed(false);

    const engine::EngineProject project = engine::EngineProject::forDataFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")),
        host::toArgumentList(arguments));

    int exitCode = 0;
    {
        host::HostWindow window(project);
        if (!window.Create(QStringLiteral("Korvaline v") + QStringLiteral(KORVALINE_VERSION_TEXT),
                           {10, 10}, {1280, 720}))
            return 1;
        window.SetQuitWhenClosed(true);
        // A logout ends the program the way closing the window does, placement saved.
        host::RunOnTerminationRequest([&window] {
            if (QWidget *surface = window.GetHandle())
                surface->close();
            else
                QCoreApplication::exit(0);
        });
        exitCode = QApplication::exec();
    }
    host::UninitializeComForThread();
    return exitCode == 0 ? 0 : exitCode;
}
