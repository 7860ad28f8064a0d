#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// A stored pricing rule (unit price, volume tier) whose JSON does not have the required shape.
// The readers of stored lists catch it and fall back to the defaults.
class PricingRuleFormatException : public std::runtime_error {
public:
    explicit PricingRuleFormatException(const QString &message);
};

} // namespace core
