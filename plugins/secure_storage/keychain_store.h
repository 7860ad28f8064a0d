#pragma once

#include <QCoroTask>
#include <QString>

namespace plugins {

// The system keyring's password jobs. They live in a library of the program's own, loaded the
// first time a secret goes to or comes from a running keyring: the keyring client and what it
// pulls in would otherwise be loaded and bound at every start, before the first screen.
class KeychainStore {
public:
    enum class Outcome {
        ok,
        entryNotFound,
        // No keyring answers (none installed, none running, or it cannot be reached).
        unavailable,
        failed,
    };
    struct ReadResult {
        Outcome outcome = Outcome::failed;
        QString text;
    };

    virtual QCoro::Task<ReadResult> read(QString service, QString key) = 0;
    virtual QCoro::Task<Outcome> write(QString service, QString key, QString text) = 0;
    virtual QCoro::Task<Outcome> remove(QString service, QString key) = 0;

protected:
    ~KeychainStore() = default;
};

} // namespace plugins
