#pragma once

#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/services/announcement_subscription.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace features::announcements {

// The tenant's announcements in the back end: creating one, waiting for its delivery and the
// live lists behind the history, the inbox, the detail page and the send cooldown. Stateless;
// `instance` is shared by every caller.
//
// Streams: without a resolved tenant each delivers exactly one empty value (on the next turn
// of the event loop) and ends. Otherwise each is a snapshot listener; a document that fails to
// read reaches `onError`, and the listener stays open.
class AnnouncementService {
public:
    using AnnouncementsCallback = std::function<void(const QList<CompanyAnnouncement> &)>;
    using AnnouncementCallback = std::function<void(const std::optional<CompanyAnnouncement> &)>;
    using DateTimeCallback = std::function<void(const std::optional<QDateTime> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    static constexpr std::chrono::milliseconds kDeliveryWaitLimit{90'000};

    static const AnnouncementService &instance();

    // Only a signed-in root user or manager may create: otherwise StateError "Announcement send
    // permission denied." and nothing is written. Then the connectivity guard, then a plain set
    // of the creation map with the device's current time as "createdAt".
    QCoro::Task<void> createAnnouncement(CompanyAnnouncement announcement) const;
    // The record once its status is final (a failed one completes normally); TimeoutException
    // when none arrives within 90 seconds of listening.
    QCoro::Task<CompanyAnnouncement> waitForDeliveryComplete(QString announcementId) const;

    AnnouncementSubscription streamAnnouncement(const QString &announcementId, AnnouncementCallback onNext,
                                                ErrorCallback onError = {}) const;
    // Delivered ("sent" or "partial") announcements listing `uid`, newest delivery first.
    AnnouncementSubscription streamInboxAnnouncements(const QString &uid, AnnouncementsCallback onNext,
                                                      ErrorCallback onError = {}) const;
    // Every announcement of the tenant, newest first.
    AnnouncementSubscription streamAdminAnnouncements(AnnouncementsCallback onNext, ErrorCallback onError = {}) const;
    // The creation moment of the tenant's newest announcement; none when there is none.
    AnnouncementSubscription streamLatestAnnouncementCreatedAt(DateTimeCallback onNext, ErrorCallback onError = {}) const;
};

} // namespace features::announcements
