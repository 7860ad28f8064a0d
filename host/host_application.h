#pragma once

#include <QApplication>

namespace host {

// The process's application object. An error thrown by a slot or an event handler would
// otherwise unwind out of the event loop and end the process; here it goes to the module's
// error handler (which shows it in its error dialog) and the loop carries on with the next event.
class HostApplication : public QApplication {
    Q_OBJECT

public:
    HostApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace host
