#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace ui { class AppTabPageScaffold; }

namespace features::orders {

class OrdersAssemblyPlanToolbarLink;
class OrdersToolbarTrigger;
class OrdersVyrelListBody;
class OrdersVyrelSearchField;
class OrdersVyrelStatusFilter;

// The orders tab: search, status filter, count and the assembly plan link over the list of the
// orders the user may see. It holds no state of its own and redraws from the orders list
// controller, the signed-in user and the language whenever one of them changes. While the
// controller is busy it takes no input.
class OrdersPage : public QWidget {
    Q_OBJECT

public:
    explicit OrdersPage(QWidget *parent = nullptr);

    AppTabPageScaffold *scaffold() const { return scaffold_; }
    OrdersVyrelSearchField *searchField() const { return search_; }
    OrdersVyrelStatusFilter *statusFilter() const { return filter_; }
    QWidget *countBadge() const { return count_; }
    // Starts the same refresh as a pull or F5.
    OrdersToolbarTrigger *refreshButton() const { return refresh_; }
    OrdersAssemblyPlanToolbarLink *assemblyPlanLink() const { return assemblyLink_; }
    OrdersVyrelListBody *body() const { return body_; }
    QWidget *inputBlocker() const { return blocker_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    AppTabPageScaffold *scaffold_;
    OrdersVyrelSearchField *search_;
    OrdersVyrelStatusFilter *filter_;
    QWidget *count_;
    OrdersToolbarTrigger *refresh_;
    OrdersAssemblyPlanToolbarLink *assemblyLink_;
    OrdersVyrelListBody *body_;
    QWidget *blocker_;
};

} // namespace features::orders
