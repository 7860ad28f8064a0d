#pragma once

#include <QCoroTask>
#include <QString>

namespace core {

// Whether this device has finished the copy of the older layout for a company (a local
// preference per company).
class FirestoreLegacyMigrationState {
public:
    // False for a blank id and while nothing is stored.
    static bool isComplete(const QString &companyId);
    // Nothing for a blank id. A failure to write the preference propagates.
    static QCoro::Task<void> markComplete(QString companyId);
};

} // namespace core
