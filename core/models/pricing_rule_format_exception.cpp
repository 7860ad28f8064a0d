/*
 * Hands the message to std::runtime_error as UTF-8, so what() returns UTF-8 bytes.
 */
#include "core/models/pricing_rule_format_exception.h"

namespace core {

PricingRuleFormatException::PricingRuleFormatException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace core
