/*
 * Builds ready-made offers and users for tests, one offer richly filled and one close to a fresh
 * one. The values are fixed literals and nothing is calculated, so a test that changes a dimension
 * has to set volume and prices itself. The functions are inline so that several test sources can
 * include the header. It also opens the features namespaces for every file that includes it.
 */
#pragma once

#include "features/auth/domain/app_user.h"
#include "features/offers/domain/offer.h"

#include <QDateTime>

using namespace features;
using namespace features::offers;

namespace offerfixtures {

// A modular offer with every optional field set to something other than its default.
inline Offer fullOffer()
{
    Offer offer;
    offer.id = QStringLiteral("18CC251F400");
    // Number and id differ here, so code that mixes them up shows; the suffix agrees with
    // revisionNumber 2 below.
    offer.offerNumber = QStringLiteral("18CC251F400-R2");
    offer.customerTitle = QStringLiteral("Acme Su Ltd.");
    offer.city = QStringLiteral("İzmir");
    offer.contactName = QStringLiteral("Deniz");
    offer.contactPhone = QStringLiteral("+905551112233");
    offer.currency = QStringLiteral("USD");
    offer.isVatFree = true;
    offer.priceExclVat = 1234.5;
    // 20 percent above the net price: 1234.5 x 1.2 = 1481.4.
    offer.priceInclVat = 1481.4;
    // Milliseconds are set, and lastEditedAt below is in UTC while this is local time, so a
    // conversion that drops either one changes the value.
    offer.date = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 123), Qt::LocalTime);
    offer.aFull = 3;
    offer.aHalf = 1;
    offer.bFull = 2;
    offer.bHalf = 0;
    offer.hFull = 2;
    offer.hHalf = 1;
    offer.isStainless = true;
    offer.isOfficial = true;
    offer.volume = 17.5;
    offer.material = QStringLiteral("Paslanmaz Sac (AISI 304)");
    offer.createdByUserId = QStringLiteral("creator-1");
    offer.quantity = 3;
    offer.isShippingExcluded = true;
    offer.isAssemblyExcluded = true;
    offer.specialNotes = QStringLiteral("Roof hatch on side B");
    offer.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
    offer.paymentTypeAdjustmentPercent = 2.5;
    offer.exchangeRate = 46.25;
    offer.discountPercent = 5;
    offer.discountAmountInclVat = 100;
    offer.additionalMarginPercent = 3;
    offer.additionalAmountInclVat = 50;
    offer.isRevision = true;
    offer.revisionNumber = 2;
    offer.rootOfferId = QStringLiteral("18CC251F400");
    offer.parentOfferId = QStringLiteral("18CC251F400");
    offer.linkedOrderId = QStringLiteral("order-1");
    offer.revisionOperationalCostInclVat = 1200;
    offer.revisionOperationalCostBearer = QStringLiteral("customer");
    offer.visibleToUserIds = {QStringLiteral("u2"), QStringLiteral("u3")};
    offer.lastEditedAt = QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0, 5), Qt::UTC);
    offer.lastEditedByUserId = QStringLiteral("editor-1");
    offer.lastEditReason = QStringLiteral("Customer asked for a better price");
    offer.archiveEmailSentAt = QDateTime(QDate(2024, 3, 7), QTime(9, 30), Qt::LocalTime);
    calculator::ResolvedThicknessSnapshot snapshot;
    snapshot.roofMm = 1.5;
    snapshot.baseMm = 3;
    // Two unequal entries, so a lost or swapped layer is noticed.
    snapshot.layerMm = {3, 2.5};
    snapshot.tensionMm = 2;
    snapshot.postMm = 4;
    offer.thicknessSnapshot = snapshot;
    return offer;
}

// A new offer as the configurator builds it: every optional value at its default.
inline Offer plainOffer(const QString &number = QStringLiteral("18CC251F400"))
{
    // One number serves as id and offer number, so tests needing several offers must pass
    // different ones.
    Offer offer;
    offer.id = number;
    offer.offerNumber = number;
    offer.customerTitle = QStringLiteral("Acme");
    offer.city = QStringLiteral("Ankara");
    offer.priceExclVat = 1000;
    offer.priceInclVat = 1200;
    offer.date = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::LocalTime);
    offer.aFull = 2;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = 9.4;
    offer.material = QStringLiteral("Galvaniz");
    return offer;
}

// All texts derive from the id, so different ids give different users. Passing "creator-1" or "u2"
// gives a user whose id matches the creator or a listed viewer of fullOffer.
inline auth::AppUser user(const QString &id)
{
    return auth::AppUser(id, QStringLiteral("User ") + id, id + QStringLiteral("@example.com"));
}

} // namespace offerfixtures
