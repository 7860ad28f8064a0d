#pragma once

#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/field_schema.h"
#include "features/features_namespace.h"

namespace features::offers {

// The fields a client may write into the offers feature's documents: offers, discount requests,
// the offer PDF's company profile and the archive e-mail settings.
class OfferFieldSchemas {
public:
    // A short text a person typed (a customer's title, a city, a phone number).
    static constexpr int kMaxShortTextLength = 1000;
    // A note or a reason.
    static constexpr int kMaxLongTextLength = 10000;

    static cloud::FieldShape shortText();
    static cloud::FieldShape longText();
    // A number or status as the application writes it ("18CC251F400", "approved").
    static cloud::FieldShape code();
    // The tank's module counts and kind, as offers, orders and revisions keep them.
    static cloud::FieldSchema tank();
    // The tank's thicknesses as offers and orders keep them.
    static cloud::FieldShape thicknessSnapshot();
    // An instant: a timestamp, or the text form older writers kept.
    static cloud::FieldShape instant();

    static void registerIn(cloud::AccessRuleSet &rules);
};

} // namespace features::offers
