/*
 * Asks for confirmation through the shared action sheet and passes its answer on unchanged.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_delete_confirm_sheet.h"

#include "common/widgets/sheets/app_action_confirm_sheet.h"

#include <QCoroFuture>

namespace features::settings {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
} // namespace

QCoro::Task<bool> showSettingsDeleteConfirmSheet(QWidget *context, const QString &confirmKey,
                                                 const QString &deleteLabelKey, const QString &titleKey)
{
    // The keys go out in another order than they came in: label, title, then confirm text. All
    // three are QString, so a swap would still compile.
    co_return co_await showAppActionConfirmSheet(context, AppIconData::duziva(kDeleteGlyph), deleteLabelKey, titleKey,
                                                 confirmKey);
}

} // namespace features::settings
