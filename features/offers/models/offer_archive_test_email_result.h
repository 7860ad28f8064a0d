#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// What the back end reports of a test message sent with the stored archive e-mail settings.
struct OfferArchiveTestEmailResult {
    bool ok = false;
    // The server's last reply, or why the message did not go out; never credentials.
    QString serverAnswer;
    // The server's certificate failed verification and was accepted because the settings say so.
    bool certificateAccepted = false;
};

} // namespace features::offers
