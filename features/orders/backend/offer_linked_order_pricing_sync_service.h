#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::orders {

// Carries an offer's price into what follows it, in the back end, whichever computer changed
// the price (the pricing function, a revision offer saved again, an operator's edit).
//
// "followOfferPricing" — runs after every write of
//   companies/{companyId}/{productId}/root/offers/{id} but one that only moved the offer's
//   active-order mark (OfferListKeys::kHasActiveOrder) or its computed list keys:
//   - every order of the offer that is not cancelled and whose offer in force (its active
//     source offer, else its source offer) is this offer takes the offer's unit pricing: its
//     own share of the offer's totals to the cent (the unit of an offer it was made from, its
//     place in the revision's group for a revision offer), with the offer's currency, VAT-free
//     flag, exclusions, payment type and exchange rate;
//   - the financial record of each such order's revision in force takes the same pricing when it
//     holds this offer's price;
//   - a revision offer that carries the customer's operational cost gives that cost to the
//     revisions that wait with it.
//   One transaction on the offer as stored now: a run repeated, or overtaken by a later change,
//   writes what the latest price gives, and nothing where the documents already hold it.
//   The runs waiting together are handed over at once (TriggerRegistry::registerBatchTrigger)
//   and each offer is followed in turn; where one fails, all of them run again.
class OfferLinkedOrderPricingSyncService {
public:
    static inline const QString kFollowOfferPricing = QStringLiteral("followOfferPricing");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/{productId}/root/offers/{id}");

    static void registerIn(cloud::TriggerRegistry &registry);

    // The number of orders that follow the offer (updated or already up to date); 0 for an
    // offer that is gone.
    static QCoro::Task<int> syncFromOffer(cloud::DocumentStore store, QString companyId, QString productId, QString offerId);
};

} // namespace features::orders
