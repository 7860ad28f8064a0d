#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// Where a discount request stands: open until its manager answers or its requester withdraws it.
enum class DiscountRequestStatus { pending, completed, cancelled, rejected };

class DiscountRequestStatusStorage {
public:
    // "pending", "completed", "cancelled", "rejected".
    static QString storageValue(DiscountRequestStatus status);
    // The status whose stored text equals `value`; anything else, and no value, is pending.
    static DiscountRequestStatus fromStorageValue(const std::optional<QString> &value);
};

} // namespace features::offers
