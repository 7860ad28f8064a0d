#pragma once

#include "core/models/payment_type_config.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// A payment type's adjustment as a signed percentage in the user's notation: "+%5" in Turkish,
// "+5%" in English, "+5 %" in German; 0 has no sign.
class PaymentTypeAdjustmentLabel {
public:
    static QString format(const PaymentTypeConfig &paymentType, const QString &languageCode);
};

} // namespace features::calculator
