/*
 * Declares a search field that takes only its starting text and two callbacks from the caller; the
 * constructor fixes the remaining options it sets.
 */
#pragma once

#include "common/lists/list_search_field.h"
#include "features/features_namespace.h"

#include <functional>

namespace features::offers {

// The offers tab's search box.
class OffersListSearchField : public ListSearchField {
    Q_OBJECT

public:
    OffersListSearchField(const QString &text, std::function<void(const QString &)> onChanged,
                          std::function<void()> onCleared, QWidget *parent = nullptr);
};

} // namespace features::offers
