#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::offers {

// A revision offer would be stored under an id that already holds an ordinary offer or a
// revision offer of an unrelated order; nothing was written.
class RevisionOfferConflictException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "order_revision_offer_conflict";
    RevisionOfferConflictException() : std::runtime_error("RevisionOfferConflictException") {}
    const char *translationKey() const { return kTranslationKey; }
};

} // namespace features::offers
