#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace server {

// The server's log: one line per event on standard output, flushed at once, in the form
//   korvaline-server event=<name> key=value key="value with spaces"
// so that a log collector (or a test waiting for "event=listening") can parse it. Callers pass
// only what identifies an event (connection number, peer address, op, account id, error code):
// never a token, a password, a key or document data.
class ServerLog {
public:
    using Field = std::pair<const char *, QString>;

    static void event(const char *name, std::initializer_list<Field> fields = {});
    // The line `event` writes, for tests of the format.
    static QString format(const char *name, std::initializer_list<Field> fields);
};

} // namespace server
