/*
 * Default operations for offer stores, built on the `getOffers`, `getOfferById` and `saveOffer`
 * that a subclass supplies. Creating and repricing read the stored offer first and then save a
 * whole offer, while paging and counting share one filtered read of the full list.
 */
#include "features/offers/repositories/offer_repository.h"
#include "features/features_namespace.h"

#include "core/utils/state_error.h"
#include "features/offers/domain/offer_number_generator.h"
#include "features/offers/domain/revision_offer_write_guard.h"

namespace features::offers {

QCoro::Task<Offer> OfferRepository::createOffer(Offer offer, OfferCreation creation)
{
    if (offer.isRevision) {
        const std::optional<Offer> existing = co_await getOfferById(offer.id);
        // Runs before the save, so a conflict thrown here leaves the stored offer untouched.
        RevisionOfferWriteGuard::assertCompatible(existing, creation.groupedOrderIds, offer.linkedOrderId.value_or(QString()));
        co_await saveOffer(offer);
        co_return offer;
    }
    // Tries numbers until one is free: if "A" is taken and `nextAfter` gives a free "B", the offer
    // is saved with "B" as both its id and its number.
    for (;;) {
        const std::optional<Offer> existing = co_await getOfferById(offer.id);
        if (!existing)
            break;
        const QString next = OfferNumberGenerator::nextAfter(offer.id);
        offer.id = next;
        offer.offerNumber = next;
    }
    co_await saveOffer(offer);
    co_return offer;
}

QCoro::Task<Offer> OfferRepository::updateOfferPricing(QString id, Offer::PricingUpdate update, bool renumber)
{
    const std::optional<Offer> stored = co_await getOfferById(id);
    if (!stored)
        throw core::StateError(QStringLiteral("Offer not found: ") + id);
    // Pricing and number are both changed on a copy, so a single save writes them together.
    Offer updated = stored->withUpdatedPricing(update);
    if (renumber)
        updated = updated.withRenumberedOfferNumber(OfferNumberGenerator::generate());
    co_await saveOffer(updated);
    co_return updated;
}

OfferWatch OfferRepository::watchOffer(QString, OfferCallback)
{
    return {};
}

namespace {

// Viewer and query are taken by value because the coroutine may outlive its caller's arguments.
// The repository is a plain pointer and must live until the read is done.
QCoro::Task<QList<Offer>> admittedOffers(OfferRepository *repository, std::optional<auth::AppUser> viewer, OfferListQuery query)
{
    QList<Offer> offers = co_await repository->getOffers(std::move(viewer));
    offers.removeIf([&](const Offer &offer) { return !query.admits(offer); });
    co_return offers;
}

} // namespace

core::PagedWatch OfferRepository::watchOfferPages(std::optional<auth::AppUser> viewer, OfferListQuery query, PagesCallback onOffers,
                                                  ErrorCallback onError)
{
    return core::pagesOfList<Offer>(
        admittedOffers(this, std::move(viewer), std::move(query)), kListPageSize,
        [onOffers](const QList<Offer> &shown, qsizetype shownBefore, bool atEnd) {
            if (!onOffers)
                return;
            ListChange change;
            // The first page leaves `ids` unset, meaning any offer may differ. Later pages name
            // only the added offers: going from 50 shown to 80 lists the ids at positions 50 to
            // 79.
            if (shownBefore > 0) {
                change.ids.emplace();
                for (qsizetype i = shownBefore; i < shown.size(); ++i)
                    change.ids->insert(shown.at(i).id);
            }
            onOffers(shown, change, atEnd);
        },
        [onError](std::exception_ptr error) {
            // The pages all come from one read, so its failure ends the watch.
            if (onError)
                onError(error, true);
        });
}

QCoro::Task<qint64> OfferRepository::countOffers(std::optional<auth::AppUser> viewer, OfferListQuery query)
{
    // Uses the same filter as the pages, so the count matches the fully loaded list.
    const QList<Offer> offers = co_await admittedOffers(this, std::move(viewer), std::move(query));
    co_return qint64(offers.size());
}

} // namespace features::offers
