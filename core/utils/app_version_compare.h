#pragma once

#include <QString>

#include <array>

namespace core {

// Orders version texts such as "1.2.3", "2.0.0-rc1" or "1.4+17". Only the first three numbers
// count: a pre-release or build part is ignored, a missing or unreadable number counts 0, so
// "1.2" equals "1.2.0" and "1.2.3.4" equals "1.2.3".
class AppVersionCompare {
public:
    // `a` is the same as `b` or later.
    static bool isAtLeast(const QString &a, const QString &b);
    // `a` is strictly later than `b`.
    static bool isNewer(const QString &a, const QString &b);

private:
    static std::array<int, 3> parseVersionParts(const QString &version);
};

} // namespace core
