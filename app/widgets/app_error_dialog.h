#pragma once

#include "app/app_namespace.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace common { class VyrelDialogRoute; }

namespace app {

// The dialog that shows an unexpected error: the title, the error text (selectable, scrolling
// when long), a button that copies the text and one that closes the dialog. Only the buttons
// close it.
class AppErrorDialog {
public:
    // Completes when the dialog closes.
    static QCoro::Task<void> show(QWidget *context, QString message);
    // Makes this dialog the error handler's way of showing errors, and the alert snack bar its way of
    // saying that the firm's server is out of reach.
    static void installAsErrorPresenter();

    // The dialog's contents (exposed for screenshots and tests).
    static QWidget *buildBody(VyrelDialogRoute *route, const QString &message);
};

} // namespace app
