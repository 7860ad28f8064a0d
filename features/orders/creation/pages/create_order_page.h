#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_priority.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace common {
class AppLabeledTextField;
class AppTextArea;
class ContactPhoneField;
} // namespace common

namespace ui {
class AppNestedPageHeader;
}

namespace features::orders {

class CreateOrderPageBody;
class CreateOrderPageSkeleton;

// One order for every unit of an offer that has none yet: the customer and the tank of the
// offer, the contact name and phone when the offer lacks them, the priority and special notes.
// The placeholder shows until the offer's existing orders are loaded. While orders are being
// made, input and leaving are blocked on every such screen.
class CreateOrderPage : public QWidget {
    Q_OBJECT

public:
    explicit CreateOrderPage(offers::Offer offer, QWidget *parent = nullptr);

    // Pushes the screen above `context`'s page; completes with the first order made, or none
    // when it was left without.
    static QCoro::Task<std::optional<Order>> open(QWidget *context, offers::Offer offer);

    const offers::Offer &offer() const { return offer_; }
    bool isLoadingExisting() const { return loadingExisting_; }
    // The offer's orders as this screen counts them: those it could load and, for the units the
    // back end reported taken by orders this user cannot see, a stand-in each.
    QList<Order> existingOrders() const;
    OrderPriority priority() const { return priority_; }
    const QString &phoneCountry() const { return phoneCountry_; }
    bool showsValidationErrors() const { return showValidationErrors_; }
    bool isSaving() const;
    // No save running and a unit still free.
    bool canSubmit() const;

    CreateOrderPageBody *body() const { return body_; }
    CreateOrderPageSkeleton *skeleton() const { return skeleton_; }
    ui::AppNestedPageHeader *header() const { return header_; }
    QWidget *inputBlocker() const { return blocker_; }
    AppLabeledTextField *contactField() const;
    ContactPhoneField *phoneField() const;
    AppTextArea *notesField() const;

    void onPhoneCountryChanged(const QString &country);
    void onPriorityChanged(OrderPriority priority);
    // Ignored while saving.
    void requestBack();
    void submit();
    QCoro::Task<void> handleSubmit();
    QCoro::Task<void> loadExistingOrders();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    bool isMounted() const;
    void applyTitle();

    offers::Offer offer_;
    OrderPriority priority_ = OrderPriority::normal;
    QString phoneCountry_ = QStringLiteral("TR");
    QList<Order> loadedOrders_;
    QSet<qint64> takenElsewhere_;
    bool loadingExisting_ = true;
    bool showValidationErrors_ = false;

    ui::AppNestedPageHeader *header_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    CreateOrderPageSkeleton *skeleton_ = nullptr;
    CreateOrderPageBody *body_ = nullptr;
    QWidget *blocker_ = nullptr;
};

} // namespace features::orders
