#pragma once

#include "cloud/functions/function_registry.h"

#include <QString>

namespace features::offers {

// The back end's callables of the offer archive e-mail. Registered by the process that hosts
// the back end; the client calls them by name through cloud::FirebaseFunctions.
//
// "sendOfferArchiveEmail" — mails an offer's PDF once to the firm's archive addresses and stamps
//   the offer. The firm is the caller's own; the caller must see the offer as the offers rule
//   lets it.
//   data:   "productId" (text, the tenant's product, e.g. "modular_tank"), "offerId" (text),
//           "pdf" (bytes), "fileName" (text ending in ".pdf"), "language" ("tr", "en" or "de";
//           the texts of the message; anything else reads as the application's default).
//   answer: "status" — "sent" (mailed now and stamped), "already-sent" (stamped before; nothing
//           mailed), "in-progress" (another trigger is mailing it), "not-configured" (settings
//           missing or incomplete; nothing mailed or stamped), "deferred" (a discount request of
//           the offer is pending; nothing mailed or stamped); with "sent" and "already-sent"
//           also "archiveEmailSentAt" (the stamp as the offer stores it).
//   fails:  "invalid-argument" (a missing or malformed argument), "permission-denied",
//           "not-found" (no such offer), "unavailable" (the mail server could not be reached
//           or refused the message; the text names why, without credentials or transcript).
//
// "sendOfferArchiveTestEmail" — managers and the root: one test message with the stored
//   settings to the stored recipients.
//   data:   "language" (as above).
//   answer: "ok" (bool), "serverAnswer" (text: the server's last reply or the reason of the
//           failure, without credentials), "certificateAccepted" (bool: the server's certificate
//           failed verification and was accepted because the settings say so).
//   fails:  "permission-denied", "failed-precondition" (settings missing or incomplete; the
//           text names the missing part).
//
// "setOfferArchiveSmtpPassword" — managers and the root: replaces the stored SMTP password.
//   data:   "password" (text, kept as given; an empty text removes the stored password).
//   answer: "passwordSet" (bool).
//
// "getOfferArchiveSmtpPasswordState" — managers and the root.
//   answer: "passwordSet" (bool). The password itself never leaves the back end.
class OfferArchiveEmailFunctions {
public:
    static inline const QString kSendOfferArchiveEmail = QStringLiteral("sendOfferArchiveEmail");
    static inline const QString kSendOfferArchiveTestEmail = QStringLiteral("sendOfferArchiveTestEmail");
    static inline const QString kSetOfferArchiveSmtpPassword = QStringLiteral("setOfferArchiveSmtpPassword");
    static inline const QString kGetOfferArchiveSmtpPasswordState = QStringLiteral("getOfferArchiveSmtpPasswordState");

    static void registerIn(cloud::FunctionRegistry &registry);
};

} // namespace features::offers
