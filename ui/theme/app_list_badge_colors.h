#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The fill and the ink of a tinted badge on a list card.
struct AppTintedBadgeColors {
    QColor background;
    QColor text;
    bool operator==(const AppTintedBadgeColors &) const = default;
};

// The badges of the record lists (offers, orders, assembly plan), each for the dark flag. The
// amber, red and green inks stay the same in both themes where they read well on either card.
class AppListBadgeColors {
public:
    // The tank's material: a cool steel for stainless, a brass tone for galvanised.
    static AppTintedBadgeColors material(bool dark, bool stainless);
    static AppTintedBadgeColors vatExcluded(bool dark);
    // The volume block at the start of a card.
    static AppTintedBadgeColors volume(bool dark);
    static AppTintedBadgeColors officialProject();
    // A record with a live order behind it.
    static AppTintedBadgeColors activeOrder();
    static AppTintedBadgeColors discountChip();
    static AppTintedBadgeColors marginChip(bool dark);
    // A discount request waiting for, granted or refused by a manager.
    static AppTintedBadgeColors discountRequestPending(bool dark);
    static AppTintedBadgeColors discountRequestAccepted(bool dark);
    static AppTintedBadgeColors discountRequestRejected(bool dark);
    // An announcement waiting for delivery, delivered, delivered to some devices, or refused:
    // the status colour as ink over the same colour, lighter in the light theme.
    static AppTintedBadgeColors announcementPending(bool dark);
    static AppTintedBadgeColors announcementSent(bool dark);
    static AppTintedBadgeColors announcementPartial(bool dark);
    static AppTintedBadgeColors announcementFailed(bool dark);
    // An order's status on its card, one hue each: waiting for approval, approved, in
    // production, produced, cancelled, held. White ink on dark, the hue itself on light.
    static AppTintedBadgeColors orderPendingApproval(bool dark);
    static AppTintedBadgeColors orderApproved(bool dark);
    static AppTintedBadgeColors orderInProduction(bool dark);
    static AppTintedBadgeColors orderCompleted(bool dark);
    static AppTintedBadgeColors orderCancelled(bool dark);
    static AppTintedBadgeColors orderOnHold(bool dark);
    // An order that was revised, and one with a planned assembly.
    static AppTintedBadgeColors orderRevised(bool dark);
    static AppTintedBadgeColors orderAssembly(bool dark);
    // An order's priority: urgent in red, high in orange, the others in the volume grey.
    static AppTintedBadgeColors orderPriorityUrgent(bool dark);
    static AppTintedBadgeColors orderPriorityHigh(bool dark);
    static AppTintedBadgeColors orderPriorityRoutine(bool dark);
    // The solid work-order number block at the start of an order card (white figures).
    static AppTintedBadgeColors workOrderNumber(bool dark);
    // The unit under an order's volume figure ("m³").
    static QColor orderVolumeUnit(bool dark);
    // The pill that counts unread announcements, and the "new" marker of an unread row.
    static AppTintedBadgeColors unreadPill();
};

} // namespace ui
