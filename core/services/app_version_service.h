#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace core {

// The running application's version as the version gate compares it: the host's product version
// up to its "+", read once per process.
class AppVersionService {
public:
    static QCoro::Task<QString> getVersion();
    // The version without waiting; the same value.
    static QString version();

    // Tests: the version the process reports from now on; none reads the real one again.
    static void setVersionForTesting(std::optional<QString> version);
};

} // namespace core
