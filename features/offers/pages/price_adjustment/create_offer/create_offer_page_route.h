#pragma once

#include "features/features_namespace.h"
#include "ui/navigation/app_page_route.h"

#include <QPointer>

namespace features::offers {

class CreateOfferPage;

// The page route of the create-offer form. A back request is refused while the form runs an
// action, so nothing it stores is cut off halfway by leaving.
class CreateOfferPageRoute : public AppPageRoute {
    Q_OBJECT

public:
    explicit CreateOfferPageRoute(double unitPriceExclVatTl, QObject *parent = nullptr);

    bool barrierDismissible() const override;
    CreateOfferPage *page() const { return page_; }

private:
    QPointer<CreateOfferPage> page_;
};

} // namespace features::offers
