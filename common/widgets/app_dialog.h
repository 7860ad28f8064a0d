#pragma once

#include "common/common_namespace.h"

#include <QFuture>
#include <QList>
#include <QVariant>

#include <functional>

class QWidget;

namespace common {

class VyrelDialogRoute;

// A small modal message: an upper-cased title, a message and the caller's actions, which close
// the dialog with their answer. Each call opens a further dialog.
class AppDialog {
public:
    using ActionsBuilder = std::function<QList<QWidget *>(VyrelDialogRoute *route)>;

    static QFuture<QVariant> show(QWidget *context, const QString &title, const QString &message,
                                  ActionsBuilder actions = {});

    // The dialog body (title, message, actions); exposed for screens that embed it.
    static QWidget *buildBody(const QString &title, const QString &message,
                              const QList<QWidget *> &actions);
};

} // namespace common
