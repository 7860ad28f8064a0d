#pragma once

#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::announcements {

// The back end's delivery of announcements. Registered by the process that hosts the back end.
//
// "completeAnnouncement" — runs after every write of companies/{companyId}/announcements/{id}
//   and completes a document whose "status" is "pending" (any other status is left alone, so
//   its own completion starts nothing further):
//   - The creator (from the sign-in that created the document) must be the document's
//     "sentByUserId" and a root user or manager of that firm, active, with a global user record
//     naming the firm; otherwise "failed" with "sender_not_permitted".
//   - A firm's announcements are five minutes apart by the back end's clock: while the newest
//     delivered one ("sent" or "partial") has a "sentAt" less than five minutes ago, "failed"
//     with "send_interval_not_elapsed". The sender's clock plays no part.
//   - Otherwise the recipients are the targeting's users who are active, other than the sender
//     (the rules of the sender's estimate); "sentByDisplayName" comes from the sender's user
//     record. Each recipient whose notification preferences allow it gets one inbox entry of
//     type "announcement". No push service exists on this platform: a recipient counts as
//     delivered once their desktop inbox holds the entry ("deliveredDeviceCount" counts those,
//     "skippedNoTokenCount" stays 0). "sent" when every recipient was reached, "partial" when
//     some were, "failed" with "no_recipients" or "delivery_failed" otherwise. "sentAt" is the
//     back end's time.
class AnnouncementDeliveryFunctions {
public:
    static inline const QString kCompleteAnnouncement = QStringLiteral("completeAnnouncement");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/announcements/{id}");

    static constexpr const char *kSenderNotPermitted = "sender_not_permitted";
    static constexpr const char *kNoRecipients = "no_recipients";
    static constexpr const char *kDeliveryFailed = "delivery_failed";

    static void registerIn(cloud::TriggerRegistry &registry);
};

} // namespace features::announcements
