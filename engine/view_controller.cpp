#include "engine/view_controller.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace engine {

namespace {

QString describeLoadFailure(const EngineProject &project, const QLibrary &library)
{
    if (!QFileInfo::exists(project.applicationModulePath))
        return QStringLiteral("Application module not found: %1").arg(project.applicationModulePath);
    return QStringLiteral("Application module could not be loaded: %1").arg(library.errorString());
}

} // namespace

std::unique_ptr<ViewController> ViewController::create(int width, int height,
                                                       const EngineProject &project,
                                                       QString *error)
{
    auto fail = [error](const QString &why) -> std::unique_ptr<ViewController> {
        qDebug().noquote() << why;
        if (error)
            *error = why;
        return nullptr;
    };

    // The module stays loaded for the rest of the process: its code may still be on the stack of
    // queued events and static destructors when the engine goes away.
    QLibrary library(project.applicationModulePath);
    if (!library.load())
        return fail(describeLoadFailure(project, library));

    const QByteArray symbol = project.entrypointSymbol().toLatin1();
    auto entry = reinterpret_cast<AppEntrypoint>(library.resolve(symbol.constData()));
    if (!entry)
        return fail(QStringLiteral("Application module has no entry point %1")
                        .arg(QString::fromLatin1(symbol)));

    std::unique_ptr<ViewController> controller(new ViewController);
    controller->view_ = new QWidget;
    controller->view_->setObjectName(QStringLiteral("EngineView"));
    controller->view_->resize(width, height);
    controller->engine_ = std::make_unique<Engine>(project, controller->view_);

    Engine *engine = controller->engine_.get();
    QTimer::singleShot(0, engine, [engine, entry] { entry(engine); });
    return controller;
}

ViewController::~ViewController()
{
    // The engine first: its plugins and the module's screens may refer to the view.
    engine_.reset();
    delete view_.data();
}

std::optional<bool> ViewController::handleTopLevelWindowEvent(QEvent *event)
{
    Q_UNUSED(event);
    return std::nullopt;
}

} // namespace engine
