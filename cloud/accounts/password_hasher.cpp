#include "cloud/accounts/password_hasher.h"

#include "cloud/back_end_exception.h"
#include "cloud/testing/test_password_cost.h"

#include <QLoggingCategory>

#include <sodium.h>

#include <atomic>
#include <optional>

#include <dlfcn.h>

namespace cloud {

namespace {

// -1: not chosen yet (follow whether the test library is loaded); otherwise a PasswordHashCost.
std::atomic<int> chosenCost{-1};

struct Limits {
    unsigned long long ops;
    size_t memory;
};

Limits limitsOf(PasswordHashCost cost)
{
    if (cost == PasswordHashCost::testing)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

std::optional<PasswordHasher::Offload> &offload()
{
    static std::optional<PasswordHasher::Offload> where;
    return where;
}

QByteArray hashAt(const QString &password, PasswordHashCost cost)
{
    const QByteArray utf8 = password.toUtf8();
    if (offload()) {
        if (std::optional<QByteArray> done = offload()->hash(utf8, cost))
            return *done;
    }
    return PasswordHasher::hashUtf8(utf8, cost);
}

} // namespace

void PasswordHasher::offloadTo(std::optional<Offload> where)
{
    offload() = std::move(where);
}

QByteArray PasswordHasher::hashUtf8(const QByteArray &utf8, PasswordHashCost cost)
{
    const Limits limits = limitsOf(cost);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), limits.ops, limits.memory) != 0) {
        throw BackEndException(QStringLiteral("accounts"),
                                QString::fromLatin1(codes::kResourceExhausted),
                                QStringLiteral("Not enough memory to hash the password"));
    }
    return QByteArray(out);
}

bool PasswordHasher::verifyUtf8(const QByteArray &hash, const QByteArray &utf8)
{
    // QByteArray keeps a terminating NUL after its data, which the C call relies on.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool PasswordHasher::testLibraryLoaded()
{
    // Looked up by name in the whole process rather than linked: the shipped programs never link
    // the test library, so the answer there is always no.
    static const bool loaded = dlsym(RTLD_DEFAULT, kTestPasswordCostMarker) != nullptr;
    return loaded;
}

PasswordHashCost PasswordHasher::cost()
{
    const int chosen = chosenCost.load();
    if (chosen >= 0)
        return PasswordHashCost(chosen);
    return testLibraryLoaded() ? PasswordHashCost::testing : PasswordHashCost::production;
}

void PasswordHasher::selectCost(PasswordHashCost cost)
{
    if (cost == PasswordHashCost::testing && !testLibraryLoaded()) {
        chosenCost.store(int(PasswordHashCost::production));
        qWarning("Refused the test password hash cost: this program is not a test build");
        throw BackEndException(QStringLiteral("accounts"),
                                QString::fromLatin1(codes::kFailedPrecondition),
                                QStringLiteral("The test password hash cost is refused outside the tests"));
    }
    chosenCost.store(int(cost));
}

QByteArray PasswordHasher::hash(const QString &password)
{
    return hashAt(password, cost());
}

bool PasswordHasher::verify(const QByteArray &hash, const QString &password)
{
    if (hash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    if (offload()) {
        if (const std::optional<bool> done = offload()->verify(hash, utf8))
            return *done;
    }
    return verifyUtf8(hash, utf8);
}

void PasswordHasher::verifyAgainstNothing(const QString &password)
{
    // One decoy per cost, so that a test that goes back to the production cost still spends a
    // real verification's effort here.
    static const auto makeDecoy = [](PasswordHashCost cost) {
        char random[32];
        randombytes_buf(random, sizeof random);
        return hashAt(QString::fromLatin1(QByteArray(random, sizeof random).toBase64()), cost);
    };
    if (cost() == PasswordHashCost::testing) {
        static const QByteArray decoy = makeDecoy(PasswordHashCost::testing);
        verify(decoy, password);
    } else {
        static const QByteArray decoy = makeDecoy(PasswordHashCost::production);
        verify(decoy, password);
    }
}

} // namespace cloud
