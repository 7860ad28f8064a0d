/*
 * Shows the create-order form for one offer and drives its submit. The constructor fills the form
 * and starts loadExistingOrders(), whose end swaps the placeholder for the form. handleSubmit()
 * checks the contact fields, awaits the submit handler, remembers units reported as taken and, if
 * the page is still up, loads the orders again. refresh() brings the widgets in line with the
 * state; it runs after each load and whenever the shared saving flag changes, which is how several
 * open screens block together.
 */
#include "features/orders/creation/pages/create_order_page.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/services/contact_phone_preferences_service.h"
#include "common/utils/contact_phone_number.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_shake.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/creation/pages/create_order_page_body.h"
#include "features/orders/creation/pages/create_order_page_route.h"
#include "features/orders/creation/create_order_submit_handler.h"
#include "features/orders/creation/order_create_display.h"
#include "features/orders/creation/pages/create_order_page_skeleton.h"
#include "features/orders/store/order_source_offer_lookup.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "ui/application/app_error_handler.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QChildEvent>
#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// The placeholder and the form take turns under the header; the header's insets reach both.
class CreateOrderStack : public QStackedWidget {
protected:
    bool event(QEvent *event) override
    {
        // Reacts to any dynamic property without testing its name. Forwarding writes to the scroll
        // areas and not to this stack, so it does not trigger itself.
        if (event->type() == QEvent::DynamicPropertyChange)
            forwardInsets();
        return QStackedWidget::event(event);
    }

    void childEvent(QChildEvent *event) override
    {
        QStackedWidget::childEvent(event);
        // A page added after the insets were set would otherwise never receive them.
        if (event->added())
            forwardInsets();
    }

private:
    void forwardInsets()
    {
        const QMargins insets = AppViewInsets::of(this);
        // The scrolls of both lay their content out below the header themselves.
        for (QScrollArea *scroll : findChildren<QScrollArea *>())
            AppViewInsets::set(scroll, insets);
    }
};

} // namespace

CreateOrderPage::CreateOrderPage(offers::Offer offer, QWidget *parent)
    : QWidget(parent)
    , offer_(std::move(offer))
{
    setObjectName(QStringLiteral("createOrderPage"));
    // Resolved before the body is built, since the body takes the country as its starting value.
    phoneCountry_ = ContactPhonePreferencesService::instance().resolveInitialCountryForPhone(LabelTranslation::currentLanguage(),
                                                                                            offer_.contactPhone);

    CreateOrderPageBody::Actions actions;
    actions.onCountryChanged = [this](const QString &country) { onPhoneCountryChanged(country); };
    actions.onPriorityChanged = [this](OrderPriority priority) { onPriorityChanged(priority); };
    actions.onSubmit = [this] { submit(); };
    body_ = new CreateOrderPageBody(offer_, phoneCountry_, priority_, std::move(actions));
    // Either contact field may be absent, so both are tested for null here and in handleSubmit().
    // The notes field is used untested and has to exist.
    if (AppLabeledTextField *contact = contactField())
        contact->setText(offer_.contactName.trimmed());
    if (ContactPhoneField *phone = phoneField()) {
        const QString stored = offer_.contactPhone.trimmed();
        // The country comes from the stored number itself, not from `phoneCountry_`, which may
        // differ.
        phone->setText(stored.isEmpty() ? QString()
                                        : ContactPhoneNumber::formatForNationalInput(stored, ContactPhoneNumber::resolveCountryForStored(stored)));
    }
    notesField()->setText(offer_.specialNotes.trimmed());

    skeleton_ = new CreateOrderPageSkeleton;
    stack_ = new CreateOrderStack;
    stack_->addWidget(skeleton_);
    stack_->addWidget(body_);

    header_ = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { requestBack(); });
    applyTitle();
    VyrelThemeScope::followLanguage(this, [this] { applyTitle(); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(stack_, header_));
    blocker_ = new AppInputBlocker(this, QStringLiteral("createOrderInputBlocker"));

    // The controller outlives every page; naming `this` as the context drops the connection when
    // the page is destroyed.
    connect(&CreateOrderController::instance(), &CreateOrderController::submittingChanged, this, [this] { refresh(); });
    refresh();
    // Comes last because the load ends in refresh(), which needs the stack, body and blocker
    // created above.
    DetachedTask::start(loadExistingOrders());
}

QCoro::Task<std::optional<Order>> CreateOrderPage::open(QWidget *context, offers::Offer offer)
{
    // `context` is used only before the first suspension, so it need not outlive the opened
    // screen.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    QFuture<QVariant> closed = navigator->push(new CreateOrderPageRoute(std::move(offer)));
    const QVariant result = co_await closed;
    // Leaving without an order gives a result that does not convert, which becomes none.
    if (!result.canConvert<Order>())
        co_return std::nullopt;
    co_return result.value<Order>();
}

void CreateOrderPage::applyTitle()
{
    header_->titleLabel()->setText(
        LabelTranslation::translate(QStringLiteral("order_create_title")).replace(QStringLiteral("{number}"), offer_.offerNumber));
}

QList<Order> CreateOrderPage::existingOrders() const
{
    QList<Order> orders = loadedOrders_;
    // Units already covered by a loaded order are skipped so that none is counted twice. If the
    // loaded orders hold unit 2 and `takenElsewhere_` is {2, 5}, only unit 5 gets an order made up
    // here, with the id "taken-unit-5".
    const QSet<qint64> seen = OrderOfferUnitAvailability::occupiedUnitIndices(loadedOrders_);
    for (const qint64 unit : takenElsewhere_) {
        if (seen.contains(unit))
            continue;
        Order standIn;
        standIn.id = QStringLiteral("taken-unit-%1").arg(unit);
        standIn.sourceOfferId = offer_.id;
        standIn.sourceOfferUnitIndex = unit;
        orders << standIn;
    }
    return orders;
}

bool CreateOrderPage::isSaving() const
{
    return CreateOrderController::instance().isSubmitting();
}

bool CreateOrderPage::canSubmit() const
{
    // Loading is not part of this answer; until the load ends, the blocker covers the page and
    // handleSubmit() turns submits away.
    return !isSaving() && OrderOfferUnitAvailability::canCreateFromOffer(offer_, existingOrders());
}

AppLabeledTextField *CreateOrderPage::contactField() const
{
    return body_->customerSection()->contactField();
}

ContactPhoneField *CreateOrderPage::phoneField() const
{
    return body_->customerSection()->phoneField();
}

AppTextArea *CreateOrderPage::notesField() const
{
    return body_->optionsSection()->notesField();
}

bool CreateOrderPage::isMounted() const
{
    // A page that sits in no route counts as mounted.
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

void CreateOrderPage::refresh()
{
    const bool saving = isSaving();
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, saving);
    // The cast gives both branches a common pointer type, as the two widget classes are unrelated.
    stack_->setCurrentWidget(loadingExisting_ ? static_cast<QWidget *>(skeleton_) : body_);
    body_->setState(saving, canSubmit());
    body_->optionsSection()->setUnitsHint(OrderCreateDisplay::unitsHint(existingOrders(), offer_, LabelTranslation::currentLanguage()));
    body_->customerSection()->setShowValidationErrors(showValidationErrors_);
    const bool blocked = saving || loadingExisting_;
    // The blocker is in no layout, so its size is set by hand here and in resizeEvent(), and it is
    // raised to lie above its siblings.
    blocker_->setGeometry(rect());
    blocker_->setVisible(blocked);
    if (blocked)
        blocker_->raise();
}

void CreateOrderPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    blocker_->setGeometry(rect());
}

void CreateOrderPage::onPhoneCountryChanged(const QString &country)
{
    // A submit checks and normalizes the phone against this member, so it has to change together
    // with the field.
    phoneCountry_ = country;
    body_->customerSection()->setPhoneCountry(country);
    ContactPhonePreferencesService::instance().saveLastCountry(country);
}

void CreateOrderPage::onPriorityChanged(OrderPriority priority)
{
    // No refresh is needed: the value is next read when a submit starts.
    priority_ = priority;
}

void CreateOrderPage::requestBack()
{
    if (isSaving())
        return;
    AppNavigator::popRouteOf(this);
}

void CreateOrderPage::submit()
{
    DetachedTask::start(handleSubmit());
}

QCoro::Task<void> CreateOrderPage::loadExistingOrders()
{
    QCoro::Task<Caught<QList<Order>>> looking = caught(OrderSourceOfferLookup::loadOrdersForOffer(offer_.id));
    // The failure arrives as a value, and the wait is tied to this page because the lines below
    // touch its members.
    const Caught<QList<Order>> loaded = co_await whileAlive(this, std::move(looking));
    if (loaded.error)
        AppErrorHandler::presentAfterFrame(loaded.error);
    else
        loadedOrders_ = *loaded.value;
    // Runs after a failure too, so the form appears with the orders known before, which are none
    // on the first load. Nothing sets the flag back to true, so the load after a submit happens
    // behind the visible form.
    loadingExisting_ = false;
    refresh();
}

QCoro::Task<void> CreateOrderPage::handleSubmit()
{
    if (isSaving() || loadingExisting_)
        co_return;
    const QString name = contactField() ? contactField()->text() : QString();
    const QString phone = phoneField() ? phoneField()->text() : QString();
    const CreateOrderContactValidationResult checked =
        CreateOrderSubmitHandler::validateContactInput(name, phone, offer_, phoneCountry_);
    // Stored on success as well, which clears the errors of an earlier attempt.
    showValidationErrors_ = checked.showErrors;
    body_->customerSection()->setShowValidationErrors(showValidationErrors_);
    if (!checked.isValid) {
        DetachedTask::start(body_->shake()->shake());
        co_return;
    }
    // The closure is held by the submit, which can outlast the page. Once the page is destroyed
    // the guarded pointer is null and the answer is false, where a captured `this` would dangle.
    const QPointer<CreateOrderPage> self(this);
    std::function<bool()> isShown = [self] { return self && self->isMounted(); };
    // The offer is copied, not moved, because the page goes on using it if it stays open.
    QCoro::Task<OrderCreationOutcome> submitting = CreateOrderSubmitHandler::submit(
        name, phone, this, existingOrders(), std::move(isShown), offer_, phoneCountry_, priority_, notesField()->text());
    QCoro::Task<Caught<OrderCreationOutcome>> guarded = caught(std::move(submitting));
    const Caught<OrderCreationOutcome> outcome = co_await whileAlive(this, std::move(guarded));
    if (outcome.error) {
        AppErrorHandler::presentAfterFrame(outcome.error);
    } else {
        // Must come before the reload below, whose refresh() counts these units. The set only
        // grows while the page lives.
        for (const qint64 unit : outcome.value->takenUnitIndices)
            takenElsewhere_.insert(unit);
    }
    // After a successful submit the handler has normally popped this page, so there is nothing
    // left to update. A page still open, for instance after an error, loads again to correct its
    // free units and hint.
    if (!isMounted())
        co_return;
    QCoro::Task<void> reloading = loadExistingOrders();
    co_await std::move(reloading);
}

} // namespace features::orders
