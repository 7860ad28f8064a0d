#pragma once

#include "common/common_namespace.h"

#include <string>

namespace common {

// The parts of the phone-number rules the contact-phone field uses. They live in a library of
// the program's own, loaded the first time a number is read or shown: the rules' library and what
// it pulls in would otherwise be loaded and bound at every start, before the first screen.
//
// Texts are UTF-8, regions ISO 3166-1 alpha-2 in upper case ("ZZ" is the unknown region).
class PhoneNumberLibrary {
public:
    struct Number {
        int callingCode = 0;
        // The region the number belongs to; empty or "ZZ" when no region claims it.
        std::string region;
        // The national significant number, digits only.
        std::string nationalNumber;
        bool valid = false;
    };

    // The loaded library, or null when it cannot be loaded; the loader logs the reason once.
    static const PhoneNumberLibrary *instance();
    // Tests point this at a file that does not exist to see the fields fail without it.
    static void useModuleFile(const char *fileName);

    // 0 for a region the rules do not know.
    virtual int callingCodeForRegion(const std::string &region) const = 0;
    // `region` is where a text without "+" is dialled from; false when the text is no number.
    virtual bool parse(const std::string &text, const std::string &region, Number *out) const = 0;
    // The main region of a calling code ("ZZ" when none).
    virtual std::string regionForCallingCode(int callingCode) const = 0;
    // The national prefix dialled before a national number in `region` ("0" in Türkiye).
    virtual std::string nationalPrefixForRegion(const std::string &region) const = 0;
    // Whether the international text `e164` is a valid number of `region`.
    virtual bool isValidForRegion(const std::string &e164, const std::string &region) const = 0;
    // `digits` fed one at a time to the as-you-type formatter of `region`: what it shows at the end.
    virtual std::string formatAsYouType(const std::string &region, const std::string &digits) const = 0;

protected:
    ~PhoneNumberLibrary() = default;
};

} // namespace common
