#pragma once

#include "cloud/cloud_export.h"

#include <QString>
#include <stdexcept>

namespace cloud {

// A failure of the back end. `code()` is one of the fixed code strings ("unavailable",
// "permission-denied", "not-found", ...) that callers use to decide on retries and on what the
// user is told; `plugin()` says which part of the back end failed ("documents",
// "accounts", "back_end").
class KORVALINE_CLOUD_EXPORT BackEndException : public std::runtime_error {
public:
    BackEndException(QString plugin, QString code, QString message);

    const QString &plugin() const noexcept { return plugin_; }
    const QString &code() const noexcept { return code_; }
    const QString &message() const noexcept { return message_; }

private:
    QString plugin_;
    QString code_;
    QString message_;
};

// The firm's server address the application was pointed at cannot be a server's address: a
// setting to mend, not a server or a database that failed.
class KORVALINE_CLOUD_EXPORT ServerAddressException : public BackEndException {
public:
    ServerAddressException(QString plugin, QString address);

    const QString &address() const noexcept { return address_; }

private:
    QString address_;
};

namespace codes {
inline constexpr const char *kUnavailable = "unavailable";
inline constexpr const char *kDeadlineExceeded = "deadline-exceeded";
inline constexpr const char *kResourceExhausted = "resource-exhausted";
inline constexpr const char *kAborted = "aborted";
inline constexpr const char *kPermissionDenied = "permission-denied";
inline constexpr const char *kUnauthenticated = "unauthenticated";
inline constexpr const char *kNotFound = "not-found";
inline constexpr const char *kAlreadyExists = "already-exists";
inline constexpr const char *kFailedPrecondition = "failed-precondition";
inline constexpr const char *kInvalidArgument = "invalid-argument";
inline constexpr const char *kCancelled = "cancelled";
inline constexpr const char *kInternal = "internal";
} // namespace codes

// The words in which an "unavailable" failure says that a change was sent, and that what became
// of it never came back because the server stayed away: it may or may not have been saved. A
// screen tells the user so, rather than "not saved".
inline constexpr const char *kOutcomeUnknownWords = "may not have been saved";

inline bool isOutcomeUnknown(const QString &code, const QString &message)
{
    return code == QLatin1String(codes::kUnavailable) && message.contains(QLatin1String(kOutcomeUnknownWords));
}

} // namespace cloud
