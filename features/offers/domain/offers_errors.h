#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::offers {

// The offers feature's failures that one sentence says all about. Each one's text is its own type
// name (the error handler and the logs go by it).

// A revision offer would be stored under an id that already holds an ordinary offer or a
// revision offer of an unrelated order; nothing was written.
class RevisionOfferConflictException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "order_revision_offer_conflict";
    RevisionOfferConflictException() : std::runtime_error("RevisionOfferConflictException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// The signed-in user may not change who sees this record, or the record is not there to check.
class RecordAccessDeniedException : public std::runtime_error {
public:
    RecordAccessDeniedException() : std::runtime_error("RecordAccessDeniedException") {}
};

// A staff user's offer would be stored below the lowest price staff may give; nothing was
// written. The screen's limits keep an honest user from getting here.
class OfferPriceBelowStaffFloorException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "offer_price_below_staff_floor";
    OfferPriceBelowStaffFloorException() : std::runtime_error("OfferPriceBelowStaffFloorException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// An offer's price or another of its figures is not a number (NaN or infinite, as from an
// amount too large to compute with); nothing was written. The stored forms cannot carry such a
// figure, and one that slipped into the local list would make the whole list unreadable.
class OfferPriceNotFiniteException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "offer_price_not_a_number";
    OfferPriceNotFiniteException() : std::runtime_error("OfferPriceNotFiniteException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// A picked logo's prepared image is larger than the profile may store; nothing was changed.
class OfferCompanyLogoTooLargeException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "offer_company_profile_logo_too_large";
    OfferCompanyLogoTooLargeException() : std::runtime_error("OfferCompanyLogoTooLargeException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// A picked logo is no image the codecs can read. Refused when picked, so a stored logo always
// decodes and no offer document is built around a broken one.
class OfferCompanyLogoUnreadableException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "offer_company_profile_logo_unreadable";
    OfferCompanyLogoUnreadableException() : std::runtime_error("OfferCompanyLogoUnreadableException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// The discount request was answered or withdrawn by someone else meanwhile; the offer's request
// state has been re-read and nothing was written.
class DiscountRequestStaleStateException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "discount_request_stale_state";
    DiscountRequestStaleStateException() : std::runtime_error("DiscountRequestStaleStateException") {}
    const char *translationKey() const { return kTranslationKey; }
};

} // namespace features::offers
