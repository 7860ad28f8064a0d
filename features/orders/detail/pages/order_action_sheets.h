#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_hold_reason.h"
#include "features/orders/domain/order_revision_enums.h"
#include "ui/theme/app_icon_data.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace features::orders {

// The hold sheet's answer.
struct OrderHoldInput {
    OrderHoldReason reason = OrderHoldReason::assemblySiteNotReady;
    // Trimmed; none when empty.
    std::optional<QString> notes;
    bool operator==(const OrderHoldInput &) const = default;
};

// The longest text any of the order sheets takes.
inline constexpr int kOrderSheetTextMaxLength = 9999;

// The glyphs of the order's actions, the same on the buttons and in the confirmations.
class OrderDetailActionIcons {
public:
    static AppIconData approve() { return AppIconData::duziva(0xE86C); }
    static AppIconData reject() { return AppIconData::duziva(0xE14B); }
    static AppIconData cancel() { return AppIconData::duziva(0xE5C9); }
    static AppIconData reactivate() { return AppIconData::duziva(0xE042); }
    static AppIconData hold() { return AppIconData::duziva(0xE034); }
    static AppIconData clearHold() { return AppIconData::duziva(0xE037); }
    static AppIconData revert() { return AppIconData::duziva(0xE166); }
    static AppIconData deleteOrder() { return AppIconData::duziva(0xE872); }
    static AppIconData recordAccess() { return AppIconData::duziva(0xE60E); }
    static AppIconData calendar() { return AppIconData::duziva(0xE935); }
    static AppIconData linkedOffer() { return AppIconData::duziva(0xE873); }
    static AppIconData workOrder() { return AppIconData::duziva(0xE8F9); }
    static AppIconData accounting() { return AppIconData::duziva(0xE227); }
    static AppIconData pdf() { return AppIconData::duziva(0xE1AA); }
    static AppIconData stageDone() { return AppIconData::duziva(0xE86C); }
    static AppIconData stageCurrent() { return AppIconData::duziva(0xE425); }
    static AppIconData stagePending() { return AppIconData::duziva(0xE836); }
    static AppIconData requestRevision() { return AppIconData::duziva(0xE3C9); }
    static AppIconData pendingRevision() { return AppIconData::duziva(0xE8B5); }
};

// Every confirmation of an order action: the title asks (`..._title`), the message says what
// happens (`messageKey`, or `messageText` ready made), the button names the action
// (`confirmLabelKey`). True only when the user pressed that button.
QFuture<bool> showOrderActionConfirmSheet(QWidget *context, const AppIconData &icon, const QString &titleKey,
                                          const QString &confirmLabelKey, const QString &messageKey,
                                          const std::optional<QString> &messageText = std::nullopt,
                                          bool destructive = true);

QFuture<bool> showOrderApproveConfirmSheet(QWidget *context);
QFuture<bool> showOrderCancelConfirmSheet(QWidget *context);
QFuture<bool> showOrderReactivateConfirmSheet(QWidget *context);
QFuture<bool> showOrderHoldClearConfirmSheet(QWidget *context);
QFuture<bool> showOrderRevertStageConfirmSheet(QWidget *context, const QString &stageLabel);
QFuture<bool> showOrderClearAssemblyDateConfirmSheet(QWidget *context);
// Asks twice; true only when the second question was confirmed too. `stillOpen` is asked
// between the two.
QCoro::Task<bool> showOrderDeleteConfirmSheet(QWidget *context, std::function<bool()> stillOpen = {});

// The rejection's reason, trimmed and never empty; none when cancelled, dismissed or escaped.
QCoro::Task<std::optional<QString>> showOrderRejectConfirmSheet(QWidget *context);
QCoro::Task<std::optional<OrderHoldInput>> showOrderHoldSheet(QWidget *context);
// The same sheet for a revision request: its reason, trimmed and never empty, or none.
QCoro::Task<std::optional<QString>> showOrderRevisionRejectConfirmSheet(QWidget *context);
// True only when the user confirmed; the message says whether an approved revision is undone and
// whether the other orders of its group go with it.
QFuture<bool> showOrderRevisionCancelConfirmSheet(QWidget *context, bool isGrouped, OrderRevisionStatus status);
// The notes before the last stage, trimmed and possibly empty; none when cancelled.
QCoro::Task<std::optional<QString>> showOrderProductionCompletionNotesSheet(QWidget *context, QString stageLabel);

} // namespace features::orders

Q_DECLARE_METATYPE(features::orders::OrderHoldInput)
