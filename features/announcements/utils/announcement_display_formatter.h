#pragma once

#include "features/announcements/domain/announcement_send_status.h"
#include "features/announcements/domain/announcement_targeting.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace features::announcements {

// The texts the announcement lists and the detail page show about one announcement, in the
// current language.
class AnnouncementDisplayFormatter {
public:
    // Previews longer than this are cut and end in an ellipsis.
    static constexpr int kBodyPreviewLength = 80;
    // Counts above this show as "99+".
    static constexpr int kMaxBadgeCount = 99;

    // Who was targeted and how many the back end resolved, e.g. "3 users selected · 2 recipients".
    static QString targetingSummaryLabel(int recipientCount, const AnnouncementTargeting &targeting);
    // The trimmed name the map holds for `userId`, else the id itself.
    static QString resolveUserName(const QString &userId, const QMap<QString, QString> &namesById);
    // Two-digit day and month (month/day/year for "en", day.month.year otherwise), then "HH:mm",
    // in local time.
    static QString formatDateTime(const QDateTime &moment, const QString &languageCode);
    // The delivery moment, else the creation moment; empty when neither is known.
    static QString sentOrCreatedDateText(const std::optional<QDateTime> &sentAt,
                                         const std::optional<QDateTime> &createdAt);
    // The trimmed body, cut to its first 80 characters (trimmed again) and "…" when longer.
    static QString bodyPreview(const QString &body);
    // The unread pill's text: empty below 1, the number up to 99, "99+" above.
    static QString unreadBadgeText(int count);
    static QString statusLabelKey(AnnouncementSendStatus status);

private:
    static QString permissionsSummaryLabel(const QStringList &flagNames, int recipientCount);
};

} // namespace features::announcements
