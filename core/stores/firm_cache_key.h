#pragma once

#include <QString>

#include <optional>

namespace core {

// The preference key under which a local cache keeps one firm's records behind the back end:
// "<base>/<company id>/<product id>" ("/" never stands inside an id, so keys cannot collide).
// Only the firm in use keeps its copy; the others' are dropped when it is used, and every firm's
// at sign-out.
class FirmCacheKey {
public:
    // The key of the resolved firm, after dropping the other firms' entries of `base`; none
    // while no firm is resolved.
    static std::optional<QString> forCurrentFirm(const QString &base);
    // Drops the entries of `base` of every firm.
    static void clearAll(const QString &base);
};

} // namespace core
