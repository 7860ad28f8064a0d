#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order_priority.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppShake;
class AppSlidingSegmentedControl;
class AppTextArea;
class ContactPhoneField;
} // namespace common

namespace features::orders {

// The customer card and, when the offer lacks them, the hint and the fields for the contact
// name and phone. Errors show only once the screen asks for them, and are worked out from the
// fields' text at that moment.
class OrderCreateCustomerSection : public QWidget {
    Q_OBJECT

public:
    OrderCreateCustomerSection(const offers::Offer &offer, const QString &phoneCountry,
                               std::function<void(const QString &)> onCountryChanged, QWidget *parent = nullptr);

    // Null when the offer has that value.
    AppLabeledTextField *contactField() const { return contact_; }
    ContactPhoneField *phoneField() const { return phone_; }
    QLabel *contactHint() const { return hint_; }

    void setPhoneCountry(const QString &country);
    void setShowValidationErrors(bool show);

private:
    QString country_;
    bool showErrors_ = false;
    AppLabeledTextField *contact_ = nullptr;
    ContactPhoneField *phone_ = nullptr;
    QLabel *hint_ = nullptr;
};

// The priority, the special notes and, for an offer of several tanks, how many orders a submit
// makes.
class OrderCreateOptionsSection : public QWidget {
    Q_OBJECT

public:
    OrderCreateOptionsSection(OrderPriority priority, std::function<void(OrderPriority)> onPriorityChanged,
                              QWidget *parent = nullptr);

    AppSlidingSegmentedControl *priorityControl() const { return priority_; }
    AppTextArea *notesField() const { return notes_; }
    QLabel *unitsHintLabel() const { return unitsHint_; }

    void setEnabledForInput(bool enabled);
    void setUnitsHint(const std::optional<QString> &hint);

private:
    AppSlidingSegmentedControl *priority_ = nullptr;
    AppTextArea *notes_ = nullptr;
    QLabel *unitsHint_ = nullptr;
};

// The scrolling create-order form, at most 520 wide, in the shake that plays a refused submit.
class CreateOrderPageBody : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString &)> onCountryChanged;
        std::function<void(OrderPriority)> onPriorityChanged;
        std::function<void()> onSubmit;
    };

    CreateOrderPageBody(const offers::Offer &offer, const QString &phoneCountry, OrderPriority priority, Actions actions,
                        QWidget *parent = nullptr);

    OrderCreateCustomerSection *customerSection() const { return customer_; }
    OrderCreateOptionsSection *optionsSection() const { return options_; }
    AppLoadingPrimaryButton *submitButton() const { return submit_; }
    AppShake *shake() const { return shake_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // Spinner and input while saving; the button also needs a free unit.
    void setState(bool submitting, bool canSubmit);

private:
    OrderCreateCustomerSection *customer_ = nullptr;
    OrderCreateOptionsSection *options_ = nullptr;
    AppLoadingPrimaryButton *submit_ = nullptr;
    AppShake *shake_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};

} // namespace features::orders
