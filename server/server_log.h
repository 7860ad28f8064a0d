#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace server {

// The server's log: one line per event on standard output, in the form
//   korvaline-server event=<name> key=value key="value with spaces"
// so that a log collector (or a test waiting for "event=listening") can parse it. Callers pass
// only what identifies an event (connection number, peer address, op, account id, error code):
// never a token, a password, a key or document data.
//
// Nobody waits for the reader: lines go into a bounded queue that one thread of the log's own
// writes out. While the reader does not take them (a full pipe, a stalled collector) the queue
// fills and further lines are dropped and counted; once it drains, an "event=log-lines-dropped"
// line says how many.
class ServerLog {
public:
    using Field = std::pair<const char *, QString>;

    static void event(const char *name, std::initializer_list<Field> fields = {});
    // The line `event` writes, for tests of the format.
    static QString format(const char *name, std::initializer_list<Field> fields);
    // Qt's own messages and the back end's diagnostics (qDebug, qWarning) become event lines
    // too ("event=diagnostic level=... message=..."), through the same queue.
    static void takeQtMessages();
    // Waits up to `timeoutMs` for the lines queued so far to be written, for the last lines of a
    // stop; false when the reader did not take them in time.
    static bool drain(int timeoutMs);
};

} // namespace server
