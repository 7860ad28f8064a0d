/*
 * Adds only a constructor to ListSearchField: a starting text and two callbacks become the base's
 * options, and the search behaviour is inherited.
 */
#pragma once

#include "common/lists/list_search_field.h"
#include "features/features_namespace.h"

#include <functional>

namespace features::orders {

// The orders tab's search box.
class OrdersVyrelSearchField : public ListSearchField {
    Q_OBJECT

public:
    OrdersVyrelSearchField(const QString &text, std::function<void(const QString &)> onChanged, std::function<void()> onCleared,
                           QWidget *parent = nullptr);
};

} // namespace features::orders
