#pragma once

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_path.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_json.h"

#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace features::orders {

// The fields a price change of an order's offer writes, as the stores send them and as the back
// end's rules know them: the order's eight source-offer pricing fields and the record's pricing
// fields. A missing exchange rate removes the stored one.
class OrderStoreFields {
public:
    static const QStringList &sourceOfferPricingKeys();
    static const QStringList &recordPricingKeys();

    static cloud::MapValue sourceOfferPricing(const Order &order);
    static cloud::MapValue recordPricing(const FinancialRecord &record);

    // The update of the stored document that turns `before` into `after`: every changed key of
    // the stored form, a key `after` no longer has as a deletion.
    static std::vector<std::pair<cloud::FieldPath, cloud::Value>> orderUpdates(const Order &before, const Order &after);
    // `order` as reading its stored form gives it back: the parts a reader fills in from the
    // stored fields (the first production run from the stage list) included, so the order a
    // change published equals the one another computer reads.
    static Order asStored(const Order &order);

    // `doc` read as T (an order, a revision, a record, an offer); none when it is not there. A
    // document that does not read as T throws what its reader throws.
    template <typename T>
    static std::optional<T> read(const cloud::DocumentSnapshot &doc)
    {
        if (!doc.exists())
            return std::nullopt;
        if constexpr (std::is_same_v<T, Order>)
            return OrderJson::fromDocument(doc);
        else
            return T::fromDocument(doc);
    }
};

} // namespace features::orders
