#pragma once

#include "cloud/firestore/value.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace features::offers {

// The back end's callables that the archive e-mail needs, as the client reaches them: the SMTP
// password and the sending itself stay on the back end, so the client only names a callable and
// passes its data.
class OfferArchiveEmailCallables {
public:
    using Caller = std::function<QCoro::Task<cloud::MapValue>(QString name, cloud::MapValue data)>;

    // Stores the tenant's SMTP password out of every client's reach: {"password": text}.
    static QString setSmtpPasswordName();
    // Mails an offer's PDF once: {"offerId": text, "pdf": bytes, "language": text}; answers with
    // {"sent": bool, "archiveEmailSentAt": timestamp or missing}.
    static QString sendArchiveEmailName();

    // The callable's answer; failures are the back end's, as FirebaseException.
    static QCoro::Task<cloud::MapValue> call(QString name, cloud::MapValue data);

    // Tests: calls go to `caller` instead of the signed-in app's back end; null restores it.
    static void setCallerForTesting(Caller caller);
};

} // namespace features::offers
