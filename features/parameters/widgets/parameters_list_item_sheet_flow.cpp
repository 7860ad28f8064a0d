/*
 * Runs a sheet's store and delete actions as coroutines that can outlive the sheet, so each keeps
 * a QPointer and checks it after waiting.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_list_item_sheet_flow.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/utils/caught.h"
#include "core/utils/ui_yield.h"
#include "ui/app/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_icon_data.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace features::parameters {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;

} // namespace

QCoro::Task<void> ParametersListItemSheetFlow::submit(QWidget *sheet, std::function<QCoro::Task<bool>()> write,
                                                     std::function<void()> settle)
{
    const QPointer<QWidget> self(sheet);
    co_await yieldToUi();
    if (!self)
        co_return;
    const Caught<bool> written = co_await caught(write());
    if (!self)
        co_return;
    // Runs before the error check so the sheet leaves its busy state after a failure as well as
    // after a success.
    settle();
    if (written.error) {
        AppErrorHandler::presentAfterFrame(written.error);
        co_return;
    }
    // The value is read once an error is ruled out; false leaves the sheet open.
    if (*written.value)
        AppNavigator::popRouteOf(sheet, QVariant(true));
}

QCoro::Task<void> ParametersListItemSheetFlow::confirmDelete(QWidget *sheet, std::function<QCoro::Task<void>()> onDelete,
                                                            QString actionKey, QString titleKey, QString confirmKey)
{
    const QPointer<QWidget> self(sheet);
    const bool confirmed =
        co_await showAppActionConfirmSheet(sheet, AppIconData::duziva(kDeleteGlyph), actionKey, titleKey, confirmKey);
    if (!confirmed || !self)
        co_return;
    // The sheet is closed first and not touched again, so onDelete must not count on it. If
    // onDelete throws, the haptic is skipped.
    AppNavigator::popRouteOf(sheet, QVariant());
    co_await onDelete();
    co_await AppHaptics::success();
}

} // namespace features::parameters
