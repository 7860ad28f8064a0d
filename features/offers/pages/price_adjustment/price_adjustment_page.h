#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/edit_offer_context.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/price_adjustment_figures.h"
#include "features/offers/domain/revision_offer_context.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::offers {

class PriceAdjustmentState;

// The step between the tank configurator and an offer: the user excludes shipping or assembly,
// picks the payment type, gives a discount, an extra margin or a manual price within the limits,
// watches the selling price, and confirms. Three modes, told by the arguments: a new offer (the
// create-offer form follows), the pricing edit of a stored offer, or a revision offer for an
// order; only the confirm differs. Every rule lives in PriceAdjustmentState; the page chooses
// its layout by width and hands the views the state. Closing the page, in any way, leaves the
// configurator without price adjustments.
class PriceAdjustmentPage : public QWidget {
    Q_OBJECT

public:
    enum class Layout { wide, mobileLandscape, mobile };

    explicit PriceAdjustmentPage(QWidget *parent = nullptr);
    explicit PriceAdjustmentPage(EditOfferContext editOfferContext, QWidget *parent = nullptr);
    explicit PriceAdjustmentPage(RevisionOfferContext revisionOfferContext, QWidget *parent = nullptr);
    ~PriceAdjustmentPage() override;

    // Up to 640 px the phone layout; wider, a phone held sideways gets its own; else the wide one.
    static Layout layoutFor(qreal availableWidth, bool phoneLandscape);

    PriceAdjustmentState *state() const { return state_; }
    Layout currentLayout() const { return layout_.value_or(Layout::wide); }
    QWidget *layoutWidget() const { return layoutWidget_; }

    // The confirm button's action in the page's mode.
    void confirm();

    // After a revision offer is stored, the order revisions take it over. That step belongs to
    // the order revisions work; until it installs itself the offer is only stored.
    using RevisionOfferAttacher = std::function<QCoro::Task<void>(RevisionOfferContext context, Offer offer)>;
    static void setRevisionOfferAttacher(RevisionOfferAttacher attacher);

    // For an edit: the offer's stored price of one tank and what its terms give at today's
    // prices, when the two differ (both with VAT, in the offer's currency); none otherwise.
    static std::optional<OfferPriceChange> offerPriceChangeAtStart(const Offer &offer, const PriceAdjustmentState &state);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PriceAdjustmentPage(std::optional<EditOfferContext> edit, std::optional<RevisionOfferContext> revision,
                        QWidget *parent);

    void arrange();
    void build(Layout layout);
    // The header's back action; refused while a save runs.
    void requestBack();
    QCoro::Task<void> navigateToCreateOfferPage();
    QCoro::Task<void> saveEditedOfferAndPop(EditOfferContext context);
    QCoro::Task<void> saveRevisionOfferAndPop(RevisionOfferContext context, double unitPriceExclVatTl);

    std::optional<EditOfferContext> editOfferContext_;
    std::optional<RevisionOfferContext> revisionOfferContext_;
    PriceAdjustmentState *state_;
    std::optional<Layout> layout_;
    QWidget *layoutWidget_ = nullptr;
};

} // namespace features::offers
