#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_send_confirm_sheet.h"

#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_count_translation.h"
#include "core/localization/label_translation.h"

namespace features::announcements {

namespace {

constexpr char32_t kSendGlyph = 0xE163;

} // namespace

QFuture<bool> showAnnouncementSendConfirmSheet(QWidget *context, int recipientCount)
{
    const QString message = LabelCountTranslation::translate(QStringLiteral("announcement_send_confirm_message"), recipientCount);
    return showAppActionConfirmSheet(context, AppIconData::duziva(kSendGlyph), QStringLiteral("announcement_send_action"),
                                     QStringLiteral("announcement_send_confirm_title"), QString(), message, false);
}

} // namespace features::announcements
