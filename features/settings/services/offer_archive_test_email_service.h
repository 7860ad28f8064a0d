#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::settings {

// What the mail server said to the back end's test message.
struct OfferArchiveTestEmailResult {
    bool ok = false;
    // The server's last reply, or why the message could not be sent; never a credential.
    QString serverAnswer;
    // The server's certificate failed verification and was accepted because the settings say so.
    bool certificateAccepted = false;
};

// Asks the back end to send one test message with the stored archive settings to the stored
// recipients. The back end sends it, because only the back end holds the SMTP password.
class OfferArchiveTestEmailService {
public:
    // The back end's answer. A refusal (no rights, incomplete settings) and an unreachable back
    // end fail with the back end's exception; the page shows its text as the answer.
    QCoro::Task<OfferArchiveTestEmailResult> send(QString language) const;
};

} // namespace features::settings
