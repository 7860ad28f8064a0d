#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace ui { class AppTabPageScaffold; }

namespace features::offers {

class OffersListSearchField;
class OffersVyrelListBody;
class OffersVyrelPeriodFilter;

// The offers tab: search, period filter and count over the list of the user's offers. It holds
// no state of its own and redraws from the offers list controller, the signed-in user and the
// language whenever one of them changes. While an offer is being deleted it takes no input.
class OffersListPage : public QWidget {
    Q_OBJECT

public:
    explicit OffersListPage(QWidget *parent = nullptr);

    AppTabPageScaffold *scaffold() const { return scaffold_; }
    OffersListSearchField *searchField() const { return search_; }
    OffersVyrelPeriodFilter *periodFilter() const { return filter_; }
    QWidget *countBadge() const { return count_; }
    OffersVyrelListBody *body() const { return body_; }
    // Covers the page while an offer is being deleted.
    QWidget *inputBlocker() const { return blocker_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    AppTabPageScaffold *scaffold_;
    OffersListSearchField *search_;
    OffersVyrelPeriodFilter *filter_;
    QWidget *count_;
    OffersVyrelListBody *body_;
    QWidget *blocker_;
};

} // namespace features::offers
