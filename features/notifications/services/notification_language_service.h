#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::notifications {

// Keeps the signed-in user's interface language on the user's own record in the firm. The back
// end words that user's notifications in it, so a user whose computer shows English reads
// English notifications wherever the back end runs and whatever language it runs in.
class NotificationLanguageService {
public:
    // Records `languageCode` for `uid` in the active firm unless the record already holds it. A
    // language the texts do not exist in, or no firm or no record, records nothing. Failures
    // pass on.
    static QCoro::Task<void> record(QString uid, QString languageCode);
};

} // namespace features::notifications
