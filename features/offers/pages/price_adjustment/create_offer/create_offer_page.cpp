/*
 * Builds the create-offer form, arranges it for the window shape and runs its three asynchronous
 * actions. Change callbacks from the cards update the currency, VAT choice and phone country held
 * by the page, and readForm joins these with the field texts into the parameters the controller
 * builds an offer from. Each action passes its own checks, raises a busy flag, yields to the
 * interface, confirms that the page is still mounted, builds the offer, awaits the controller and
 * lowers the flag. Both busy flags feed one refresh that drives the buttons and the input blocker.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"

#include "common/dashboard/zoziv_dashboard_constants.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/inputs/form_card_width_limiter.h"
#include "features/offers/widgets/offer_company_profile_hint.h"
#include "common/services/contact_phone_preferences_service.h"
#include "common/utils/contact_phone_number.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page_route.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_section_panel.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_settings_card.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "features/offers/domain/offer_number_generator.h"
#include "ui/application/app_error_handler.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr int kSectionSpacing = 8;
constexpr int kColumnSpacing = 12;
constexpr int kButtonSpacing = 10;

// The column of sections and buttons of portrait and wide windows: at most 720 wide, centred.
QWidget *singleColumn(const QList<QWidget *> &sections, QWidget *buttons)
{
    auto *column = new QWidget;
    column->setMaximumWidth(CreateOfferPage::kMaxContentWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);
    for (QWidget *section : sections)
        layout->addWidget(section);
    layout->addSpacing(kSectionSpacing);
    layout->addWidget(buttons);
    layout->addStretch(1);

    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The large stretch gives the column nearly all the width until its maximum is reached, after
    // which the two equal side stretches share the rest. In a 1000 wide row the column takes 720
    // and each side gets 140.
    row->addWidget(column, 1000);
    row->addStretch(1);
    return centred;
}

// A phone on its side: two equal columns, the customer and the notes on the left, the settings
// and the buttons on the right.
QWidget *twoColumns(QWidget *customer, QWidget *notes, QWidget *settings, QWidget *buttons)
{
    auto *both = new QWidget;
    auto *row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kColumnSpacing);
    auto *left = new QVBoxLayout;
    left->setSpacing(kSectionSpacing);
    left->addWidget(customer);
    left->addWidget(notes);
    // The stretches at the foot of both columns keep their contents at the top when one column is
    // shorter than the other.
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(kSectionSpacing);
    right->addWidget(settings);
    right->addSpacing(kSectionSpacing);
    right->addWidget(buttons);
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    return both;
}

// An exception_ptr does not reveal its type, so the exception is rethrown and caught again to test
// it. A null pointer means there was no failure and gives false.
bool isRevisionConflict(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const RevisionOfferConflictException &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Tells presentingFailure whether to report a revision conflict like other failures or to leave
// that one kind to its caller, as the submit action asks because it shows its own snack bar.
enum class Conflicts { presented, leftToThePage };

// Awaits `work` and presents its failure whether or not the page is still there to see it: the
// form has often left with the navigation by the time the work ends.
template <class T>
QCoro::Task<Caught<T>> presentingFailure(QCoro::Task<T> work, Conflicts conflicts = Conflicts::presented)
{
    // The failure comes back as a value instead of being thrown, so this coroutine can present it
    // and still hand it on. A caller that gets the outcome must not present the same error again.
    Caught<T> outcome = co_await caught(std::move(work));
    if (outcome.error && !(conflicts == Conflicts::leftToThePage && isRevisionConflict(outcome.error)))
        AppErrorHandler::presentAfterFrame(outcome.error);
    co_return outcome;
}

} // namespace

CreateOfferPage::CreateOfferPage(double unitPriceExclVatTl, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<CreateOfferController>(unitPriceExclVatTl))
    , offerNumber_(OfferNumberGenerator::generate())
    , currencyCode_(CreateOfferController::initialCurrency())
    , phoneCountry_(ContactPhonePreferencesService::instance().resolveInitialCountry(LabelTranslation::currentLanguage()))
{
    setObjectName(QStringLiteral("createOfferPage"));

    // The country is passed both as its present value and as a getter, so the card can ask for the
    // page's current country after it has changed.
    userInfo_ = new CreateOfferUserInfoCard(
        phoneCountry_, CreateOfferUserInfoCard::Callbacks{[this] { return phoneCountry_; },
                                                          [this](const QString &country) { onPhoneCountryChanged(country); }});
    settings_ = new CreateOfferSettingsCard(
        offerNumber_, currencyCode_, isVatFree_, [this](const QString &code) { onCurrencyChanged(code); },
        [this](bool vatFree) { onVatFreeChanged(vatFree); });
    AppTextArea::Options notes;
    notes.hint = LabelTranslation::translate(QStringLiteral("create_offer_special_notes_hint"));
    notes.capitalization = AppTextCapitalization::sentences;
    notes.maxLength = kMaxNotesLength;
    notes.minLines = 3;
    notes_ = new AppTextArea(std::move(notes));
    notes_->setObjectName(QStringLiteral("createOfferSpecialNotes"));

    customerPanel_ = new CreateOfferSectionPanel(QStringLiteral("create_offer_section_customer_info"), userInfo_);
    settingsPanel_ = new CreateOfferSectionPanel(QStringLiteral("create_offer_section_offer_settings"), settings_);
    notesPanel_ = new CreateOfferSectionPanel(QStringLiteral("create_offer_special_notes"), notes_);

    buttons_ = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons_);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(kButtonSpacing);
    // The PDF preview and the request for a larger discount need the PDF and discount-request
    // work; until their steps are installed the buttons are not shown.
    preview_ = new AppLoadingSecondaryButton(false, [this] { onPreview(); },
                                             LabelTranslation::translate(QStringLiteral("create_offer_preview_pdf")));
    preview_->setObjectName(QStringLiteral("createOfferPreviewButton"));
    preview_->setVisible(CreateOfferController::canPreviewOfferPdf());
    discountRequest_ = new AppSecondaryButton([this] { onDiscountRequestSubmit(); },
                                              LabelTranslation::translate(QStringLiteral("discount_request_create_action")),
                                              std::nullopt, false, true);
    discountRequest_->setObjectName(QStringLiteral("createOfferDiscountRequestButton"));
    discountRequest_->setVisible(
        CreateOfferController::canCreateWithDiscountRequest(auth::AuthController::instance().currentUser()));
    submit_ = new CreateOfferSubmitButton([this] { onSubmit(); });
    // Enter in a field of the form creates the offer, as a desktop form's default button does.
    AppKeyboard::setDefaultButton(submit_);
    buttonColumn->addWidget(preview_);
    buttonColumn->addWidget(discountRequest_);
    buttonColumn->addWidget(submit_);
    // The texts above are translated once at construction; this renews them when the language
    // changes. The notes hint has to be set on the inner editor, because the options were consumed
    // when the field was built.
    VyrelThemeScope::followLanguage(this, [this] {
        preview_->setText(LabelTranslation::translate(QStringLiteral("create_offer_preview_pdf")));
        discountRequest_->setText(LabelTranslation::translate(QStringLiteral("discount_request_create_action")));
        notes_->editor()->setPlaceholderText(LabelTranslation::translate(QStringLiteral("create_offer_special_notes_hint")));
    });

    form_ = new QWidget;
    form_->setObjectName(QStringLiteral("createOfferForm"));
    auto *formLayout = new QVBoxLayout(form_);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    // form_ is the fixed root given to the form state and the shake wrapper. applyLayout replaces
    // just the arrangement inside it, so both keep pointing at the right widget when the window
    // turns.
    formState_ = std::make_unique<AppFormState>(form_);
    shake_ = new AppShake(form_);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    // The root user is told, above the form, when the PDF about to be made will lack the seller
    // and the court city because the company profile is empty.
    auto *profileHint = new OfferCompanyProfileHint;
    auto *hintSlot = new FormCardWidthLimiter(profileHint, CreateOfferPage::kMaxContentWidth);
    hintSlot->setVisible(false);
    connect(profileHint, &OfferCompanyProfileHint::shownChanged, hintSlot, [hintSlot](bool shown) {
        hintSlot->setVisible(shown);
    });
    contentLayout->addWidget(hintSlot);
    // Started after the connection above, so a shownChanged emitted while the hint refreshes
    // reaches the slot that is still hidden.
    DetachedTask::start(profileHint->refresh());
    contentLayout->addWidget(shake_);
    scroll_ = new InsetPaddedScrollArea(content, QMargins(16, 12, 16, 32), QStringLiteral("createOfferScroll"));
    // Until this first call the panels and the buttons have no place in the form.
    applyLayout(ZozivDashboardConstants::isPhoneLandscape(this));

    auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { requestBack(); });
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("create_offer_page_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll_, header));
    // The blocker is not part of the frame layout, so resizeEvent and refreshBusy set its geometry
    // by hand to cover the whole page.
    blocker_ = new AppInputBlocker(this, QStringLiteral("createOfferInputBlocker"));

    DetachedTask::start(loadSuggestions());
}

// The timer has qApp as its context and its lambda captures nothing of the page, so the reset can
// run from the event loop when the page no longer exists.
CreateOfferPage::~CreateOfferPage()
{
    // After the frame in which the form goes, never while the pages are being torn down.
    QTimer::singleShot(0, qApp, [] { CreateOfferController::resetExclusionFlags(); });
}

QCoro::Task<void> CreateOfferPage::open(QWidget *context, double unitPriceExclVatTl)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // Without a context, or without a navigator for it, the coroutine ends at once and no form is
    // pushed.
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(new CreateOfferPageRoute(unitPriceExclVatTl));
    co_await closed;
}

QCoro::Task<void> CreateOfferPage::loadSuggestions()
{
    // The copy shares ownership of the controller for as long as this coroutine frame exists, so a
    // pending call does not depend on the page's own pointer. The three actions do the same.
    const std::shared_ptr<CreateOfferController> controller = controller_;
    // After a failure the three fields stay plain text fields.
    const Caught<void> loaded = co_await whileAlive(this, presentingFailure(controller->loadCustomerSuggestions()));
    if (!loaded.error)
        userInfo_->setExistingOffers(controller->existingOffers());
}

void CreateOfferPage::applyLayout(bool landscape)
{
    // Resize events are frequent, so the arrangement is rebuilt just when the orientation flips.
    // landscape_ starts as false and would match a portrait window, which is why layoutApplied_ is
    // needed to let the first call through.
    if (layoutApplied_ && landscape == landscape_)
        return;
    layoutApplied_ = true;
    landscape_ = landscape;
    // The sections outlive the arrangement that places them.
    for (QWidget *section : QList<QWidget *>{customerPanel_, settingsPanel_, notesPanel_, buttons_})
        section->setParent(form_);
    // Deleting a widget deletes its children, so the four sections must already be back under
    // form_ at this point or they would go too. On the first call arrangement_ is null and the
    // delete does nothing.
    delete arrangement_;
    arrangement_ = landscape ? twoColumns(customerPanel_, notesPanel_, settingsPanel_, buttons_)
                             : singleColumn({customerPanel_, settingsPanel_, notesPanel_}, buttons_);
    form_->layout()->addWidget(arrangement_);
    // setParent hides a widget, so the sections have to be shown again once they are placed.
    // Buttons hidden explicitly inside buttons_ stay hidden, because showing a parent does not
    // override that.
    for (QWidget *section : QList<QWidget *>{customerPanel_, settingsPanel_, notesPanel_, buttons_})
        section->show();
}

void CreateOfferPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    blocker_->setGeometry(rect());
    applyLayout(ZozivDashboardConstants::isPhoneLandscape(this));
}

bool CreateOfferPage::isMounted() const
{
    const AppRoute *route = AppRoute::of(this);
    // A page that sits in no route counts as mounted; otherwise its route must still be active.
    // The actions ask this after yielding, before they read the form.
    return !route || route->isActive();
}

CreateOfferParams CreateOfferPage::readForm() const
{
    CreateOfferParams params;
    params.quantity = CreateOfferController::readQuantity(settings_->quantityField()->text());
    params.offerNumber = CreateOfferController::readOfferNumber(settings_->offerNumberField()->text(), offerNumber_);
    params.customerTitle = userInfo_->customerTitleField()->text();
    params.city = userInfo_->cityField()->text();
    params.contactName = userInfo_->contactNameField()->text();
    // The typed text is read together with the selected country, so phoneCountry_ must match what
    // the phone field shows.
    params.contactPhone = ContactPhoneNumber::normalizeInputToE164(userInfo_->phoneField()->text(), phoneCountry_);
    params.currency = currencyCode_;
    params.isVatFree = isVatFree_;
    // The payment type comes from the shared tank configurator rather than from the page's own
    // state; an empty one falls back to the controller's initial type.
    const QString configured = calculator::tankConfigController().paymentType();
    params.paymentType = configured.isEmpty() ? CreateOfferController::initialPaymentType() : configured;
    params.specialNotes = notes_->text();
    return params;
}

void CreateOfferPage::setGenerating(bool generating)
{
    generating_ = generating;
    refreshBusy();
}

void CreateOfferPage::setPreviewing(bool previewing)
{
    previewing_ = previewing;
    refreshBusy();
}

void CreateOfferPage::setShowUserInfoValidation()
{
    showUserInfoValidation_ = true;
    userInfo_->setShowValidation(true);
}

// Derives the buttons and the blocker from the two flags, so a change to either flag must be
// followed by this call, as setGenerating and setPreviewing do. While a preview runs, the preview
// button gets its loading state and is not disabled here; while an offer is being generated it is
// disabled.
void CreateOfferPage::refreshBusy()
{
    submit_->setBusy(generating_, previewing_);
    preview_->setLoadingState(previewing_);
    preview_->setEnabled(!generating_);
    discountRequest_->setEnabled(!isBusy());
    blocker_->setGeometry(rect());
    blocker_->setVisible(isBusy());
    if (isBusy()) {
        // Raising puts the blocker above its sibling widgets, and giving it the focus takes the
        // keyboard away from the field that had it, so typing does not go on changing the form
        // during an action.
        blocker_->raise();
        blocker_->setFocus();
    }
}

void CreateOfferPage::onCurrencyChanged(const QString &code)
{
    currencyCode_ = code;
    settings_->setCurrency(code);
    // The whole application shows prices in this currency until it closes; the stored choice
    // of the settings stays as it was.
    AppSettings::instance().bindableDisplayCurrency().setValue(code);
}

void CreateOfferPage::onVatFreeChanged(bool isVatFree)
{
    isVatFree_ = isVatFree;
    settings_->setVatFree(isVatFree);
}

void CreateOfferPage::onPhoneCountryChanged(const QString &country)
{
    // Stored before the field is told, so a call to the card's country getter during setCountry
    // already returns the new country.
    phoneCountry_ = country;
    userInfo_->phoneField()->setCountry(country);
    ContactPhonePreferencesService::instance().saveLastCountry(country);
}

void CreateOfferPage::requestBack()
{
    if (isBusy())
        return;
    AppNavigator::popRouteOf(this);
}

// A button callback cannot await, so the coroutine is started detached. A second click is turned
// away by the busy test inside it, since the flag is raised before the coroutine's first
// suspension.
void CreateOfferPage::onSubmit()
{
    DetachedTask::start(handleCreateOfferSubmit());
}

void CreateOfferPage::onPreview()
{
    DetachedTask::start(handleCreateOfferPreview());
}

void CreateOfferPage::onDiscountRequestSubmit()
{
    DetachedTask::start(handleCreateOfferDiscountRequest());
}

bool CreateOfferPage::validateWithFeedback()
{
    if (AppFormStateValidation::validateWithFeedback(*formState_))
        return true;
    // A later successful validation does not clear this, so after one failed attempt the customer
    // card stays in its validating state for the life of the page.
    setShowUserInfoValidation();
    return false;
}

QCoro::Task<void> CreateOfferPage::handleCreateOfferSubmit()
{
    // The busy test comes first, so a repeated request is dropped without validating the form
    // again.
    if (isBusy() || !validateWithFeedback())
        co_return;
    setGenerating(true);
    const std::shared_ptr<CreateOfferController> controller = controller_;
    // Going back to the event loop gives the busy state a chance to be painted before the offer is
    // built. The page can leave its route during that pause, which is why the mounted check
    // follows before the form is read.
    co_await whileAlive(this, yieldToUi());
    if (!isMounted())
        co_return;

    std::exception_ptr failure;
    Offer offer;
    try {
        // An exception from building is kept rather than handled on the spot, so that build and
        // storage failures reach the same ending, where the busy flag is lowered.
        offer = controller->buildOffer(readForm());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const Caught<void> stored =
            co_await whileAlive(this, presentingFailure(controller->generateOffer(offer, this), Conflicts::leftToThePage));
        // Storage failures other than a revision conflict have already been presented by the
        // wrapper; the error is kept here just to recognise the conflict below.
        failure = stored.error;
    } else if (!isRevisionConflict(failure)) {
        // A build failure never passed through presentingFailure, so it is presented here. A
        // revision conflict is held back for the snack bar.
        AppErrorHandler::presentAfterFrame(failure);
    }
    setGenerating(false);
    // The snack bar is shown on this page, so a conflict is announced there just while the page is
    // still mounted.
    if (isRevisionConflict(failure) && isMounted()) {
        AppSnackBar::show(this, LabelTranslation::translate(QString::fromLatin1(RevisionOfferConflictException::kTranslationKey)),
                          AppSnackBarType::alert);
    }
}

QCoro::Task<void> CreateOfferPage::handleCreateOfferPreview()
{
    if (isBusy())
        co_return;
    // Unlike the other two actions, the preview does not run the form's validation. The phone
    // number is the one input checked before it starts, and a rejected one is reported in a snack
    // bar without switching on the card's validation messages.
    if (const auto key = ContactPhoneNumber::validateOptional(userInfo_->phoneField()->text(), phoneCountry_)) {
        AppSnackBar::show(this, LabelTranslation::translate(*key), AppSnackBarType::alert);
        co_return;
    }
    setPreviewing(true);
    const std::shared_ptr<CreateOfferController> controller = controller_;
    co_await whileAlive(this, yieldToUi());
    if (!isMounted())
        co_return;
    std::exception_ptr failure;
    Offer offer;
    try {
        offer = controller->buildOffer(readForm());
    } catch (...) {
        failure = std::current_exception();
    }
    // No conflict mode is passed, so a revision conflict during a preview is presented like other
    // failures, and the outcome needs no further handling.
    if (!failure)
        co_await whileAlive(this, presentingFailure(controller->previewOfferPdf(offer, this)));
    else
        AppErrorHandler::presentAfterFrame(failure);
    setPreviewing(false);
}

QCoro::Task<void> CreateOfferPage::handleCreateOfferDiscountRequest()
{
    if (isBusy() || !validateWithFeedback())
        co_return;
    // The permission is tested again because the button's visibility was settled once in the
    // constructor, while the current user is looked up afresh here.
    if (!CreateOfferController::canCreateWithDiscountRequest(auth::AuthController::instance().currentUser()))
        co_return;
    setGenerating(true);
    const std::shared_ptr<CreateOfferController> controller = controller_;
    co_await whileAlive(this, yieldToUi());
    if (!isMounted())
        co_return;

    std::exception_ptr failure;
    Offer offer;
    try {
        offer = controller->buildOffer(readForm());
    } catch (...) {
        failure = std::current_exception();
    }
    bool created = false;
    if (!failure) {
        const Caught<bool> outcome =
            co_await whileAlive(this, presentingFailure(controller->createOfferWithDiscountRequest(offer, this)));
        failure = outcome.error;
        // A missing value counts as not created. This leaves three endings: an error has been
        // presented and gives no toast, false ends quietly, and true shows the success toast.
        created = outcome.value.value_or(false);
    } else {
        AppErrorHandler::presentAfterFrame(failure);
    }
    if (failure) {
        setGenerating(false);
        co_return;
    }
    // The form has usually left with the navigation by now; the toast goes to its navigator.
    if (created) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("discount_request_created_success")),
                          AppSnackBarType::info);
    }
    setGenerating(false);
}

} // namespace features::offers
