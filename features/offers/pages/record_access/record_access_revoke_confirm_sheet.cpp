/*
 * Builds the question for revoking one user's access and returns the shared confirm sheet's future
 * answer, using the same icon as the row's button.
 */
#include "features/offers/pages/record_access/record_access_revoke_confirm_sheet.h"
#include "features/features_namespace.h"

#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/record_access/record_access_revoke_button.h"

namespace features::offers {

QFuture<bool> showRecordAccessRevokeConfirmSheet(QWidget *context, const QString &userName)
{
    // The name is filled in after translation, so the lookup key stays constant and each language
    // can place "{name}" where its grammar needs it.
    const QString message = LabelTranslation::translate(QStringLiteral("record_access_revoke_confirm"))
                                .replace(QStringLiteral("{name}"), userName);
    return showAppActionConfirmSheet(context, RecordAccessRevokeButton::revokeIcon(),
                                     QStringLiteral("record_access_revoke_action"),
                                     QStringLiteral("record_access_revoke_title"), QString(), message, true);
}

} // namespace features::offers
