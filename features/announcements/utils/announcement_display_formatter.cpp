/*
 * Builds the texts shown for an announcement from translated rows and plain values. The targeting
 * summary picks a row by mode and number, then fills its placeholders; names, dates, previews and
 * badges are formatted directly. The class keeps no state, but translated texts follow the
 * language current at the time of the call.
 */
#include "features/features_namespace.h"
#include "features/announcements/utils/announcement_display_formatter.h"

#include "core/localization/label_translation.h"
#include "features/announcements/constants/announcement_page_constants.h"
#include "core/utils/firm_time.h"

namespace features::announcements {

namespace {

// The summary's text for its recipient count: the singular row for exactly one recipient.
QString summaryText(const QString &key, int recipientCount)
{
    // An empty translation counts as a missing row, so a language without a "_one" form falls back
    // to the plain key for one recipient too.
    QString text;
    if (recipientCount == 1)
        text = LabelTranslation::translate(key + QStringLiteral("_one"));
    return text.isEmpty() ? LabelTranslation::translate(key) : text;
}

} // namespace

// The mode chooses the row and the recipient count chooses its form. The switch has no default, so
// a new mode gives an empty text until it gets a case.
QString AnnouncementDisplayFormatter::targetingSummaryLabel(int recipientCount, const AnnouncementTargeting &targeting)
{
    QString text;
    switch (targeting.mode()) {
    case AnnouncementTargetingMode::all:
        text = summaryText(QStringLiteral("announcement_targeting_summary_all"), recipientCount);
        break;
    case AnnouncementTargetingMode::users: {
        // Two numbers, each with its own noun: the selection picks the row, the recipient count
        // its "_one" form.
        const qsizetype selected = targeting.userIds().size();
        // With 3 users selected and 1 recipient the key ends in "_users" and summaryText tries
        // "_users_one"; with 1 selected and 5 recipients the key ends in "_user" and is used as it
        // is.
        const QString key = selected == 1 ? QStringLiteral("announcement_targeting_summary_user")
                                          : QStringLiteral("announcement_targeting_summary_users");
        text = summaryText(key, recipientCount).replace(QStringLiteral("{selected}"), QString::number(selected));
        break;
    }
    case AnnouncementTargetingMode::permissions:
        text = permissionsSummaryLabel(targeting.permissions(), recipientCount);
        break;
    }
    // Last, so a permission label holding "{count}" is never touched.
    return text.replace(QStringLiteral("{count}"), QString::number(recipientCount));
}

// Leaves its "{count}" placeholder in the text for targetingSummaryLabel to fill, so the result is
// not ready to show by itself.
QString AnnouncementDisplayFormatter::permissionsSummaryLabel(const QStringList &flagNames, int recipientCount)
{
    QStringList labels;
    for (const QString &name : flagNames) {
        const QString label = LabelTranslation::translate(AnnouncementPageConstants::permissionLabelKey(name));
        // Flags without a translated label are dropped, which avoids stray separators in the
        // joined list. If none is left, the general recipients row is used instead of a
        // permissions row with a gap.
        if (!label.isEmpty())
            labels << label;
    }
    const QString joined = labels.join(QStringLiteral(", "));
    if (joined.isEmpty())
        return summaryText(QStringLiteral("announcement_targeting_summary_recipients"), recipientCount);
    return summaryText(QStringLiteral("announcement_targeting_summary_permissions"), recipientCount)
        .replace(QStringLiteral("{permissions}"), joined);
}

QString AnnouncementDisplayFormatter::resolveUserName(const QString &userId, const QMap<QString, QString> &namesById)
{
    // A missing id gives an empty string and a name of spaces trims to one, so both fall back to
    // the id.
    const QString name = namesById.value(userId).trimmed();
    return name.isEmpty() ? userId : name;
}

QString AnnouncementDisplayFormatter::formatDateTime(const QDateTime &moment, const QString &languageCode)
{
    // Converted before either part is formatted, so the date and the time belong to the same zone.
    // The time has 24 hours in both layouts: 14:07 stays 14:07 for "en".
    const QDateTime local = core::FirmTime::of(moment);
    const QString date = languageCode == QLatin1String("en") ? local.toString(QStringLiteral("MM/dd/yyyy"))
                                                            : local.toString(QStringLiteral("dd.MM.yyyy"));
    return date + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
}

QString AnnouncementDisplayFormatter::sentOrCreatedDateText(const std::optional<QDateTime> &sentAt,
                                                            const std::optional<QDateTime> &createdAt)
{
    // Both operands are references to optionals, so nothing is copied; the reference is valid as
    // long as the arguments are.
    const std::optional<QDateTime> &moment = sentAt ? sentAt : createdAt;
    return moment ? formatDateTime(*moment, LabelTranslation::currentLanguage()) : QString();
}

QString AnnouncementDisplayFormatter::bodyPreview(const QString &body)
{
    const QString trimmed = body.trimmed();
    // Measured after trimming, so surrounding blanks never cause a cut. A text of 80 is returned
    // whole; one of 81 loses its last character and gains the ellipsis.
    if (trimmed.size() <= kBodyPreviewLength)
        return trimmed;
    // The second trim removes a blank left at the cut, so the ellipsis follows a word directly.
    return trimmed.left(kBodyPreviewLength).trimmed() + QStringLiteral("…");
}

QString AnnouncementDisplayFormatter::unreadBadgeText(int count)
{
    if (count < 1)
        return QString();
    // 99 gives "99" and 100 gives "99+". The literal does not follow kMaxBadgeCount, so change
    // both together.
    return count > kMaxBadgeCount ? QStringLiteral("99+") : QString::number(count);
}

// Returns a translation key, not a text; a new status therefore needs its own row under this
// prefix.
QString AnnouncementDisplayFormatter::statusLabelKey(AnnouncementSendStatus status)
{
    return QStringLiteral("announcement_status_") + announcementSendStatusName(status);
}

} // namespace features::announcements
