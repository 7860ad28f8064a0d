#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/revision_offer_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace common {
class AppTextArea;
class VyrelButton;
}

namespace ui {
class AppRoute;
}

namespace features::orders {

// Before a revision offer is priced: why the revision is made, who bears its operational cost
// (shown for the whole group), and the numbering the offer will get. It stores nothing; it closes
// with the `RevisionOfferContext` the pricing goes on with, or with nothing when left.
class OrderRevisionSalesSetupPage : public QWidget {
    Q_OBJECT

public:
    OrderRevisionSalesSetupPage(Order order, offers::Offer parentOffer, OrderRevision revision,
                                QWidget *parent = nullptr);
    ~OrderRevisionSalesSetupPage() override;

    static ui::AppRoute *route(Order order, offers::Offer parentOffer, OrderRevision revision);
    // The context chosen, or none when the user went back.
    static QCoro::Task<std::optional<RevisionOfferContext>> open(QWidget *context, Order order, offers::Offer parentOffer,
                                                                 OrderRevision revision);

    // ---- state, for the screen's tests ----
    double operationalCostInclVat() const { return operationalCostInclVat_; }
    const QString &rootOfferNumber() const { return rootOfferNumber_; }
    qint64 offerRevisionNumber() const { return offerRevisionNumber_; }
    bool isHydratingNumbering() const { return isHydratingNumbering_; }
    OrderRevisionReason reason() const { return reason_; }
    OrderRevisionOperationalCostBearer bearer() const { return bearer_; }
    // The translated message under the note, when shown.
    std::optional<QString> noteError() const;
    QString costText() const;
    QString hintText() const;

    // As the pickers choose.
    void chooseReason(OrderRevisionReason reason);
    void chooseBearer(OrderRevisionOperationalCostBearer bearer);
    // As the continue button runs it: nothing while the numbering is still read or the note is
    // missing; otherwise the screen closes with the context.
    void continueToPricing();
    // The context the screen would close with now.
    RevisionOfferContext context() const;

Q_SIGNALS:
    void rebuilt();

private:
    QCoro::Task<void> hydrateNumbering();
    bool validateNote();
    void clearNoteError();
    bool isOpen() const;
    void rebuild();
    void refresh();
    QWidget *buildBody();

    const Order order_;
    const offers::Offer parentOffer_;
    const OrderRevision revision_;
    OrderRevisionReason reason_ = OrderRevisionReason::assemblySpace;
    OrderRevisionOperationalCostBearer bearer_ = OrderRevisionOperationalCostBearer::customer;
    QString noteErrorKey_;
    QString noteText_;
    double operationalCostInclVat_ = 0.0;
    QString rootOfferNumber_;
    qint64 offerRevisionNumber_ = 1;
    bool isHydratingNumbering_ = true;
    bool closed_ = false;

    QWidget *contentHost_ = nullptr;
    QPointer<QWidget> body_;
    common::AppTextArea *note_ = nullptr;
    QLabel *noteError_ = nullptr;
    QLabel *cost_ = nullptr;
    QLabel *hint_ = nullptr;
    common::VyrelButton *continue_ = nullptr;
};

} // namespace features::orders
