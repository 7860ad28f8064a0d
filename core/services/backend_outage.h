#pragma once

#include <QString>

namespace cloud {
class BackEndException;
}

namespace core {

// What the user is told when the back end does not answer. On the firm's server that server is
// the thing to look at, named by the address the computers were pointed at; with the back end in
// this process only the device's own network can stand in the way.
class BackendOutage {
public:
    // The back end did not answer (or stopped answering), as opposed to answering with a refusal.
    static bool isOutage(const cloud::BackEndException &error);
    // The firm's server's address, empty when the back end runs in this process.
    static QString serverAddress();
    // The sentence for a change that did not reach the back end.
    static QString changeNotSavedText();
    // The sentence for an outage failure with `code` and `message`: not saved, or, when the
    // change went out and the server stayed away before it said what became of it, that it may
    // or may not have been saved.
    static QString outageText(const QString &code, const QString &message);
};

} // namespace core
