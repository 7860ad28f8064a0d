#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace cloud {

// How much work one hash costs. The production cost is what every shipped program uses. The
// test cost exists because the suites sign up and sign in thousands of times; it is taken only
// in a process that carries the back end's test library (cloud/testing), and a program without
// that library refuses it outright, so no setting or request can weaken a real deployment.
enum class PasswordHashCost { production, testing };

// Argon2id through libsodium. At the production cost both calls take a noticeable fraction of a
// second on purpose; the account code runs them on a worker thread, never on the event loop.
class KORVALINE_CLOUD_EXPORT PasswordHasher {
public:
    static QByteArray hash(const QString &password);
    static bool verify(const QByteArray &hash, const QString &password);
    // Spends the same effort as a real verification, so an unknown address answers no faster
    // than a wrong password.
    static void verifyAgainstNothing(const QString &password);

    // The cost new hashes are made at: the test cost where the test library is loaded, otherwise
    // the production cost, unless selectCost chose otherwise.
    static PasswordHashCost cost();
    // Throws BackEndException ("failed-precondition") for the test cost in a process without
    // the test library, and keeps the production cost.
    static void selectCost(PasswordHashCost cost);
    // Whether the back end's test library is part of this process.
    static bool testLibraryLoaded();

    // Where the work is done: in this process, unless its host hands it elsewhere. The server
    // hands it to a process of its own, so that each hash's tens of megabytes, mapped and
    // unmapped again within a fraction of a second, never stall its other threads. Each call
    // answers as hashUtf8 / verifyUtf8 would, or nothing when it could not (the work is then
    // done here). Set once, before any hashing starts.
    struct Offload {
        std::function<std::optional<QByteArray>(const QByteArray &utf8, PasswordHashCost cost)> hash;
        std::function<std::optional<bool>(const QByteArray &hash, const QByteArray &utf8)> verify;
    };
    static void offloadTo(std::optional<Offload> offload);
    // The work itself, in this process: what the far side of an offload runs.
    static QByteArray hashUtf8(const QByteArray &utf8, PasswordHashCost cost);
    static bool verifyUtf8(const QByteArray &hash, const QByteArray &utf8);
};

} // namespace cloud
