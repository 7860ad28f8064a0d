#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// The back end's callables of the offer archive e-mail. Registered by the process that hosts
// the back end; the client calls them by name through cloud::BackEndFunctions.
//
// Every callable works in the caller's own firm (and product), as its account record names
// them; no firm is taken from the request.
//
// "sendOfferArchiveEmail" — mails an offer's PDF once to the firm's archive addresses and stamps
//   the offer, through the back end's outbox (OfferArchiveMailOutbox): the call records the mail
//   with its own commit and waits for it (at most OfferArchiveMailOutbox::kAnswerWaitMs); the
//   outbox sends it, tries again after a failure and at the back end's next start. The caller
//   must see the offer as the offers rule lets it.
//   data:   "offerId" (text), "pdf" (bytes: a PDF document with pages, see
//           OfferArchivePdfCheck), "language" ("tr", "en" or "de"; the texts of the message and
//           the attachment's name; missing: the back end's current language). The attachment is
//           named from the stored offer, as the offer's PDF is named when it is shared; a
//           "fileName" a client sends is ignored.
//   answer: "status" — "sent" (mailed now and stamped), "already-sent" (stamped before; nothing
//           mailed), "in-progress" (recorded and not sent yet within the wait: the outbox goes on
//           and stamps the offer when it is), "not-configured"
//           (settings missing, switched off or incomplete; nothing mailed or stamped), "deferred"
//           (a discount request of the offer is pending; nothing mailed or stamped);
//           "sent" (bool: true only with status "sent"); "archiveEmailSentAt" (timestamp) with
//           "sent" and, when the offer holds its stamp, "already-sent". The offer document itself
//           is stamped by the back end with a field update; the client stores nothing.
//   fails:  "unauthenticated", "invalid-argument" (a missing or malformed argument, or bytes
//           that are no PDF with pages),
//           "permission-denied" (no firm, or an offer the caller does not see), "not-found" (no
//           such offer in the caller's firm), "unavailable" (this try of the mail server failed:
//           it could not be reached, was not encrypted, had a certificate that failed
//           verification while the settings do not allow it, or refused the message; the text
//           says which, without credentials or transcript; the outbox tries again).
//
// "getOfferArchiveEmailState" — any member of a firm, before it uploads a PDF.
//   answer: "enabled" (bool): the settings are complete, switched on and a password is stored,
//           so "sendOfferArchiveEmail" would mail. Nothing else of the settings.
//
// "setOfferArchiveSmtpPassword" — the root: replaces the stored SMTP password
//   (sealed at rest) and sets "smtpPasswordSet" in the readable settings document.
//   data:   "password" (text, kept exactly as given; an empty text removes the stored password).
//   answer: "passwordSet" (bool).
//
// "getOfferArchiveSmtpPasswordState" — the root.
//   answer: "passwordSet" (bool). The password itself never leaves the back end.
class OfferArchiveEmailFunctions {
public:
    static inline const QString kSendOfferArchiveEmail = QStringLiteral("sendOfferArchiveEmail");
    static inline const QString kGetOfferArchiveEmailState = QStringLiteral("getOfferArchiveEmailState");
    static inline const QString kSetOfferArchiveSmtpPassword = QStringLiteral("setOfferArchiveSmtpPassword");
    static inline const QString kGetOfferArchiveSmtpPasswordState = QStringLiteral("getOfferArchiveSmtpPasswordState");

    // The callables and the outbox's trigger that sends what they record.
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::offers
