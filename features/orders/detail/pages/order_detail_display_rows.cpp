/*
 * Builds the label and value rows of the order detail screen from one order, translated and
 * formatted for display. Customer, tank and summary rows are filled for every order, while
 * approval, hold, cancellation and assembly rows appear only when the order has something to show
 * there. Names of people come in as optional arguments, and a missing name drops its row without
 * touching the others.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/order_detail_display.h"

#include "common/utils/contact_phone_number.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/orders/domain/order_priority.h"
#include "features/orders/detail/order_hold_display.h"
#include "features/orders/list/order_status_display.h"
#include "features/orders/documents/order_tank_dimensions.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "core/utils/firm_time.h"

// The detail rows are built beside the screens: the contact's telephone number is formatted by
// the shared phone helpers, which the order records themselves do not need.
namespace features::orders {

// Returns the formatted number as the value and keeps the trimmed original beside it in the third
// field. A phone of "  " trims to nothing and gives "-" with no third value, so an empty third
// field tells a reader that there is no number.
OrderDetailInfoRow OrderDetailInfoRow::contactPhone(const QString &label, const QString &phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return OrderDetailInfoRow{label, QStringLiteral("-"), std::nullopt};
    return OrderDetailInfoRow{label, ContactPhoneNumber::formatForDisplay(trimmed), trimmed};
}

// ---- the detail rows ----------------------------------------------------------------------------

OrderDetailDisplayData OrderDetailDisplay::fromOrder(const Order &order, const QString &languageCode,
                                                     const std::optional<QString> &approvedByName,
                                                     const std::optional<QString> &assemblyAssignedByName,
                                                     const std::optional<QString> &cancelledByName,
                                                     const std::optional<QString> &createdByName,
                                                     const std::optional<QString> &heldByName)
{
    // This helper holds languageCode by reference, and the row helper holds this one, so neither
    // may outlive the call.
    const auto label = [&languageCode](const char *key) {
        return LabelTranslation::translate(QString::fromLatin1(key), languageCode);
    };
    const auto row = [&label](const char *key, const QString &value) {
        return OrderDetailInfoRow{label(key), value, std::nullopt};
    };
    // Stored instants are shown on the firm's clock, as every computer of the firm shows them.
    const auto date = [&languageCode](const cloud::Timestamp &at) { return formatDate(core::FirmTime::dateOf(at), languageCode); };
    const auto time = [](const cloud::Timestamp &at) { return formatTime(core::FirmTime::of(at).time()); };

    OrderDetailDisplayData data;
    // These values go in as stored, so an empty city gives a row with an empty value. Only the
    // phone row falls back to "-".
    data.customerRows << row("create_offer_customer_title", order.customerTitle) << row("create_offer_city", order.city)
                      << row("create_offer_contact_name", order.contactName)
                      << OrderDetailInfoRow::contactPhone(label("create_offer_contact_phone"), order.contactPhone);

    // The group always has four rows. Missing dimensions become "-", and an order without a module
    // configuration gets a translated label in place of the formatted one.
    data.tankRows << row("tank_volume", LocaleNumberHelper::format(languageCode, order.volume, 2) + QStringLiteral(" m³"))
                  << row("offer_detail_dimensions",
                         OrderTankDimensionsDisplay::formatTankSizeM(order, languageCode).value_or(QStringLiteral("-")))
                  << row("offer_detail_material", offers::listMaterialTypeLabel(order.isStainless, order.material))
                  << row("offer_detail_module_config", order.hasModuleConfiguration
                                                           ? OrderTankDimensionsDisplay::formatModuleConfiguration(order, languageCode)
                                                           : label("offer_order_legacy_configuration"));

    // One stored instant fills two rows here, its date and its time.
    data.summaryRows << row("order_detail_work_order_number", OrderWorkOrderDisplay::localizedLabel(order))
                     << row("order_detail_status", OrderStatusDisplay::label(order))
                     << row("order_detail_priority",
                            LabelTranslation::translate(OrderPriorityStorage::labelKey(order.priority), languageCode))
                     << row("order_detail_created_at", date(order.createdAt))
                     << row("order_detail_created_time", time(order.createdAt));
    if (createdByName)
        data.summaryRows << row("order_detail_created_by", *createdByName);
    // Notes made of spaces alone count as no notes.
    const QString notes = order.specialNotes.trimmed();
    if (!notes.isEmpty())
        data.summaryRows << row("order_detail_special_notes", notes);

    // The name needs both an approver on the order and a name from the caller. The date and time
    // rows depend on approvedAt alone, so they can appear without a name.
    if (order.approvedByUserId && approvedByName)
        data.approvalRows << row("order_detail_approved_by", *approvedByName);
    if (order.approvedAt)
        data.approvalRows << row("order_detail_approved_at", date(*order.approvedAt))
                          << row("order_detail_approved_time", time(*order.approvedAt));

    // Hold details still stored on an order that is no longer on hold are not shown.
    if (order.isOnHold) {
        if (order.holdReason)
            data.holdRows << row("order_detail_hold_reason", OrderHoldDisplay::reasonLabel(*order.holdReason, languageCode));
        // An absent note and a blank one both end up as an empty string, so one test covers the
        // two.
        const QString holdNotes = order.holdNotes.value_or(QString()).trimmed();
        if (!holdNotes.isEmpty())
            data.holdRows << row("order_detail_hold_notes", holdNotes);
        if (heldByName)
            data.holdRows << row("order_detail_held_by", *heldByName);
        if (order.holdSetAt)
            data.holdRows << row("order_detail_held_at", date(*order.holdSetAt)) << row("order_detail_held_time", time(*order.holdSetAt));
    }

    if (order.status == OrderStatus::cancelled) {
        if (cancelledByName)
            data.cancellationRows << row("order_detail_cancelled_by", *cancelledByName);
        if (order.cancelledAt)
            data.cancellationRows << row("order_detail_cancelled_at", date(*order.cancelledAt))
                                  << row("order_detail_cancelled_time", time(*order.cancelledAt));
        const QString reason = order.cancellationReason.value_or(QString()).trimmed();
        // The reason is shown only for an order cancelled while it awaited approval, which is what
        // a rejection is here. With "pendingApproval" and " too late " the row reads "too late";
        // with another earlier status the reason is left out even when it is filled in.
        if (order.statusBeforeCancel == QStringLiteral("pendingApproval") && !reason.isEmpty())
            data.cancellationRows << row("order_detail_rejection_reason", reason);
    }

    // These rows tell who set the assembly date and when it was set, not the planned date itself.
    if (order.plannedAssemblyDateAssignedByUserId && assemblyAssignedByName)
        data.assemblyRows << row("order_detail_assembly_assigned_by", *assemblyAssignedByName);
    if (order.plannedAssemblyDateAssignedAt)
        data.assemblyRows << row("order_detail_assembly_assigned_at", date(*order.plannedAssemblyDateAssignedAt))
                          << row("order_detail_assembly_assigned_time", time(*order.plannedAssemblyDateAssignedAt));
    return data;
}

} // namespace features::orders
