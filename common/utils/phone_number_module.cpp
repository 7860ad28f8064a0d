/*
 * Implements the phone-number interface on libphonenumber and hands it out through one exported C
 * function. The module object holds no data of its own: each call goes to the library's shared
 * instance and converts the results to plain strings and numbers, so callers need none of the
 * library's types.
 */
#include "common/common_namespace.h"
#include "common/utils/phone_number_library.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <memory>

namespace common {

namespace {

using i18n::phonenumbers::AsYouTypeFormatter;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

PhoneNumberUtil &util()
{
    return *PhoneNumberUtil::GetInstance();
}

class PhoneNumberModule final : public PhoneNumberLibrary {
public:
    int callingCodeForRegion(const std::string &region) const override
    {
        return util().GetCountryCodeForRegion(region);
    }

    // On failure `out` is left untouched. Success only means that the text could be read: a number
    // that is too short can still return true with `valid` false, so callers must check both.
    bool parse(const std::string &text, const std::string &region, Number *out) const override
    {
        PhoneNumber number;
        if (util().Parse(text, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
            return false;
        out->callingCode = number.country_code();
        out->region.clear();
        util().GetRegionCodeForNumber(number, &out->region);
        out->nationalNumber.clear();
        util().GetNationalSignificantNumber(number, &out->nationalNumber);
        out->valid = util().IsValidNumber(number);
        return true;
    }

    std::string regionForCallingCode(int callingCode) const override
    {
        std::string region;
        util().GetRegionCodeForCountryCode(callingCode, &region);
        return region;
    }

    std::string nationalPrefixForRegion(const std::string &region) const override
    {
        std::string prefix;
        // The flag strips non-digits such as the "~" that marks a wait for a dial tone, so the
        // prefix can be compared with plain digits.
        util().GetNddPrefixForRegion(region, true, &prefix);
        return prefix;
    }

    bool isValidForRegion(const std::string &e164, const std::string &region) const override
    {
        PhoneNumber number;
        // "ZZ" gives no default country, so a text without "+" fails here.
        if (util().Parse(e164, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
            return false;
        return util().IsValidNumberForRegion(number, region);
    }

    std::string formatAsYouType(const std::string &region, const std::string &digits) const override
    {
        // The caller owns the new formatter, and a fresh one per call keeps digits of earlier
        // numbers out.
        std::unique_ptr<AsYouTypeFormatter> formatter(util().GetAsYouTypeFormatter(region));
        std::string result;
        for (const char c : digits)
            formatter->InputDigit(c, &result);
        return result;
    }
};

} // namespace

} // namespace common

// C linkage keeps the name unmangled, because the loader finds this function by that exact string.
// The object lives in a function static, so callers must not delete it.
extern "C" __attribute__((visibility("default"))) const common::PhoneNumberLibrary *
korvaline_phone_numbers_api()
{
    static const common::PhoneNumberModule module;
    return &module;
}
