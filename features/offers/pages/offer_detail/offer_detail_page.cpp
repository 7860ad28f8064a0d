/*
 * Shows one offer as a column of cards and keeps it current while it is open. The page's fields
 * hold the state: the offer, its linked orders, its discount requests and the busy flags. Loads,
 * watches, settings signals and flag changes lead to rebuild, which discards the old column and
 * builds a new one from those fields. The load coroutines wait through whileAlive, since the
 * widget may be destroyed meanwhile, and check isOpen before they store a result. The buttons
 * start coroutines of OfferDetailPageActions, which are handed the page itself.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"

#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"
#include "features/offers/pages/offer_detail/offer_detail_lifecycle_handler.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "features/offers/pages/offer_detail/offer_detail_page_loader.h"
#include "features/offers/pages/offer_detail/offer_detail_summary_card.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "features/offers/widgets/offer_company_profile_hint.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "core/utils/firm_time.h"
#include "ui/utils/app_scroll_position.h"

#include <QCoroFuture>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace features::offers {

namespace {

constexpr int kSectionGap = 12;
constexpr int kContentMaxWidth = 520;

// The sections' column. Some rows wrap, and a layout's height for a width can come out below
// what its rows need at least; the column never asks for less than that.
class OfferDetailColumn : public QWidget {
public:
    // With a layout answer of 300 and a minimum of 340 the column asks for 340; an answer of 400
    // stays 400.
    int heightForWidth(int width) const override
    {
        return std::max(QWidget::heightForWidth(width), minimumSizeHint().height());
    }
};

QString languageCode()
{
    return AppSettings::instance().locale();
}

} // namespace

OfferDetailPage::OfferDetailPage(Offer offer, QWidget *parent)
    : QWidget(parent)
    , offer_(std::move(offer))
{
    setObjectName(QStringLiteral("offerDetailPage"));

    contentHost_ = new QWidget;
    auto *hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setSpacing(kSectionGap);
    // Above the sections, kept across their rebuilds: the root user's pointer to an empty
    // company profile, without which this offer's PDF has no seller and no court city.
    auto *profileHint = new OfferCompanyProfileHint;
    auto *hintSlot = new FormCardWidthLimiter(profileHint, kContentMaxWidth);
    // Hidden until the hint reports that it has something to show. A layout gives a hidden widget
    // neither space nor spacing, so no gap stands above the first card.
    hintSlot->setVisible(false);
    connect(profileHint, &OfferCompanyProfileHint::shownChanged, hintSlot, [hintSlot](bool shown) {
        hintSlot->setVisible(shown);
    });
    hostLayout->addWidget(hintSlot);
    // Started after the connect above, so a shownChanged sent during the refresh is not missed.
    DetachedTask::start(profileHint->refresh());
    auto *scroll = new InsetPaddedScrollArea(contentHost_, QMargins(16, 12, 16, 32), QStringLiteral("offerDetailScroll"));
    scroll_ = scroll;
    blocker_ = new AppInputBlocker(scroll, QStringLiteral("offerDetailInputBlocker"));
    scroll->setBlocker(blocker_);

    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    header->setObjectName(QStringLiteral("offerDetailHeader"));
    title_ = header->titleLabel();
    VyrelThemeScope::followLanguage(title_, [this] { updateTitle(); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll_, header));

    AppSettings &settings = AppSettings::instance();
    // None of these signals changes the offer itself, but each can change how it is shown or what
    // the user may do. rebuild reads the language and the current user afresh, so no value has to
    // be passed along.
    connect(&settings, &AppSettings::localeChanged, this, &OfferDetailPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OfferDetailPage::rebuild);
    connect(&settings, &AppSettings::kdvRateChanged, this, &OfferDetailPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, &OfferDetailPage::rebuild);

    // Needs contentHost_, scroll_, blocker_ and title_, so it comes after they are set. It runs
    // before the loads, so the page shows the offer at once and not only when the first answer
    // arrives.
    rebuild();

    // The three loads do not wait for each other. Each one rebuilds when it lands, so the page
    // fills in steps and a slow answer does not hold up the rest.
    DetachedTask::start(loadPreparedBy());
    DetachedTask::start(loadLinkedOrders());
    DetachedTask::start(loadDiscountRequestState());

    // A notification that touched this offer (already, or from now on) reloads its requests.
    OffersListController &list = OffersListController::instance();
    connect(&list, &OffersListController::changed, this, &OfferDetailPage::onListControllerChanged);
    // The present value is remembered so that onListControllerChanged reacts only to later changes
    // of it. A notification already standing for this offer would then go unnoticed, which is why
    // it is checked right here.
    seenNotifiedOfferId_ = list.notifiedOfferId();
    if (seenNotifiedOfferId_ == offer_.id)
        DetachedTask::start(loadDiscountRequestState());
    watchStoredOffer();
}

OfferDetailPage::~OfferDetailPage()
{
    // Set before the watches are cancelled, so isOpen already answers false, without looking for a
    // route, should anything ask during the rest of the teardown.
    closed_ = true;
    offerWatch_.cancel();
    requestsWatch_.cancel();
}

// Another computer may reprice, renumber or answer a request of this offer while it is shown here:
// the page follows the stored offer and reloads its requests on every change of them.
void OfferDetailPage::watchStoredOffer()
{
    // The pointer turns null when the page is destroyed, so a callback that still arrives finds
    // nothing to call. isOpen covers the time between, when the page has been popped but not yet
    // deleted.
    const QPointer<OfferDetailPage> self(this);
    offerWatch_ = AppRepositoryRegistry::offerRepository().watchOffer(offer_.id, [self](const Offer &stored) {
        if (self && self->isOpen())
            self->onStoredOffer(stored);
    });
    // The opening load already read the requests; the listener's first answer says the same.
    auto first = std::make_shared<bool>(true);
    // The flag is shared because a copy of the callback must also see that the first answer is
    // used up. exchange returns the old value: true on the first call, which is skipped, and false
    // from then on.
    requestsWatch_ = AppRepositoryRegistry::discountRequestRepository().watchRequestsOfOffer(offer_.id, [self, first] {
        if (std::exchange(*first, false))
            return;
        if (self && self->isOpen())
            DetachedTask::start(self->loadDiscountRequestState());
    });
}

// The offers are compared by their JSON, so a field that toJson leaves out does not count as a
// change.
void OfferDetailPage::onStoredOffer(const Offer &offer)
{
    // Its own saves come back here too; a copy that says the same redraws nothing.
    if (offer.toJson() == offer_.toJson())
        return;
    setOffer(offer);
}

// The number is put in after the translation, so each language can place "{number}" where its
// wording needs it.
void OfferDetailPage::updateTitle()
{
    title_->setText(LabelTranslation::translate(QStringLiteral("offer_detail_title"))
                        .replace(QStringLiteral("{number}"), offer_.offerNumber));
}

// The builder keeps a copy of the offer, so the page starts from the offer as it was when the
// route was made; the page's own watch brings later changes.
ui::AppRoute *OfferDetailPage::route(Offer offer)
{
    return new AppPageRoute([offer]() -> QWidget * { return new OfferDetailPage(offer); });
}

// Finishes when the page has closed again, so a caller can await it and then refresh itself.
// Without a navigator it returns at once. It does not check whether the user may see the offer;
// openChecked does.
QCoro::Task<void> OfferDetailPage::open(QWidget *context, Offer offer)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(route(std::move(offer)));
    co_await closed;
}

bool OfferDetailPage::mayOpen(const Offer &offer, const std::optional<auth::AppUser> &user)
{
    return OfferVisibility::canViewOffer(offer, user);
}

// False means the user may not see the offer and nothing was pushed. True comes only after open
// has finished, so it arrives when the page has closed and not when it appears.
QCoro::Task<bool> OfferDetailPage::openChecked(QWidget *context, Offer offer)
{
    // The list shows only the user's own offers; any other way in may name one the user must
    // not see, and the page would show it whole.
    if (!mayOpen(offer, auth::AuthController::instance().currentUser())) {
        qDebug() << "Offer detail refused: offer not visible to the current user";
        AppSnackBar::show(context, LabelTranslation::translate(QStringLiteral("offer_detail_not_available")),
                          AppSnackBarType::alert);
        co_return false;
    }
    co_await open(context, std::move(offer));
    co_return true;
}

// ---- host ---------------------------------------------------------------------------------------

bool OfferDetailPage::isOpen() const
{
    if (closed_)
        return false;
    // A page that sits in no route, such as one placed directly in a window, counts as open for as
    // long as closed_ is unset.
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

// Meant for a newer state of the same offer: the watches stay bound to the id the page was opened
// with, and the orders and requests are not reloaded here.
void OfferDetailPage::setOffer(Offer offer)
{
    offer_ = std::move(offer);
    rebuild();
}

std::optional<auth::AppUser> OfferDetailPage::currentUser() const
{
    return auth::AuthController::instance().currentUser();
}

// One running action is enough to block the whole page; rebuild uses this for the input blocker
// and for holding back navigation.
bool OfferDetailPage::isBusy() const
{
    return isOpeningPdf_ || isDeleting_ || isEditingPricing_ || isDiscountActionRunning_;
}

// Takes one of the busy fields by reference, so that changing it and redrawing go together. An
// unchanged value returns early, because a rebuild replaces the whole column.
void OfferDetailPage::setBusyFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    rebuild();
}

// The actions that ask for these carry on after a reload as they always did, whether or not the
// page went while it ran.
QCoro::Task<void> OfferDetailPage::reloadDiscountRequestState()
{
    return quietIfOwnerGone(loadDiscountRequestState());
}

QCoro::Task<void> OfferDetailPage::reloadLinkedOrders()
{
    return quietIfOwnerGone(loadLinkedOrders());
}

void OfferDetailPage::closePage()
{
    // When no route was popped, nothing else would mark the page as gone. closed_ then makes
    // isOpen false, and loads or watch callbacks that are still under way stop there.
    if (!AppNavigator::popRouteOf(this))
        closed_ = true;
}

// ---- loads --------------------------------------------------------------------------------------

QCoro::Task<void> OfferDetailPage::loadPreparedBy()
{
    const std::optional<OfferDetailPreparedByLoadResult> result =
        co_await whileAlive(this, OfferDetailPageLoader::loadPreparedBy(offer_));
    // Without a result preparedByLoaded_ stays false and the card with date, time and name is left
    // out. A result without a name does show the card, with "-" in the name's place.
    if (!result || !isOpen())
        co_return;
    preparedByLoaded_ = true;
    preparedByName_ = result->name;
    rebuild();
}

QCoro::Task<void> OfferDetailPage::loadLinkedOrders()
{
    QList<OfferLinkedOrder> orders = co_await whileAlive(this, OfferDetailPageLoader::loadLinkedOrders(offer_.id));
    if (!isOpen())
        co_return;
    linkedOrders_ = std::move(orders);
    rebuild();
}

QCoro::Task<void> OfferDetailPage::loadDiscountRequestState()
{
    // Each load takes the next number as it starts. If loads 1 and 2 overlap and 2 lands first,
    // appliedDiscountLoad_ becomes 2, and load 1 is dropped because 1 < 2. If 1 lands first, it is
    // shown until 2 replaces it.
    const int load = ++discountLoadCount_;
    OfferDetailDiscountLoadResult result =
        co_await whileAlive(this, OfferDetailPageLoader::loadDiscountRequestState(offer_.id));
    if (!isOpen())
        co_return;
    // Loads overlap when changes come quickly; an older answer never replaces a newer one.
    if (load < appliedDiscountLoad_)
        co_return;
    appliedDiscountLoad_ = load;
    // The request, the history and the users come from one answer and are stored with no wait
    // between them, so the banner and the history look names up in the users loaded with them.
    pendingDiscountRequest_ = std::move(result.pendingRequest);
    discountRequestHistory_ = std::move(result.history);
    users_ = std::move(result.users);
    rebuild();
}

// The signal does not say what changed, so the notified id is compared with the last one seen. On
// a page for offer A, a change from none to A reloads, A again does nothing, A to B is only
// remembered, and B back to A reloads once more.
void OfferDetailPage::onListControllerChanged()
{
    const std::optional<QString> &notified = OffersListController::instance().notifiedOfferId();
    if (notified == seenNotifiedOfferId_)
        return;
    seenNotifiedOfferId_ = notified;
    if (notified == offer_.id && isOpen())
        DetachedTask::start(loadDiscountRequestState());
}

// ---- build --------------------------------------------------------------------------------------

bool OfferDetailPage::showPricing() const
{
    return OfferDetailDisplay::showPricingFor(offer_, currentUser());
}

// Worked out anew from the fields on each call, so the answer is as fresh as the last load. While
// the linked orders have not arrived, it rests on the list as it stands.
OfferDetailCapabilities OfferDetailPage::capabilities() const
{
    return OfferDetailCapabilities::resolve(linkedOrders_, offer_, pendingDiscountRequest_, currentUser());
}

OfferDetailActionLayout OfferDetailPage::actionLayout() const
{
    return OfferDetailActionLayout::resolve(capabilities(), showPricing());
}

// Gives null when the layout has no action to show, and rebuild then adds no buttons. The state is
// a copy of the present fields; a later change reaches the screen through new buttons made by the
// next rebuild.
QWidget *OfferDetailPage::buildActionButtons(const OfferDetailCapabilities &capabilities, bool pricing)
{
    if (OfferDetailActionLayout::resolve(capabilities, pricing).isEmpty())
        return nullptr;
    OfferDetailActionButtons::State state{offer_, capabilities, pendingDiscountRequest_, pricing,
                                          isOpeningPdf_, isEditingPricing_, isDeleting_};
    OfferDetailActionButtons::Callbacks callbacks;
    // A click handler cannot wait for a coroutine, so each callback only starts one as a detached
    // task and returns.
    callbacks.onOpenPdf = [this] { DetachedTask::start(OfferDetailPageActions::openPdf(*this)); };
    callbacks.onEditPricing = [this] { DetachedTask::start(OfferDetailPageActions::editPricing(*this)); };
    callbacks.onRequestDiscount = [this] { DetachedTask::start(OfferDetailPageActions::createDiscountRequest(*this)); };
    callbacks.onCreateOrder = [this] { DetachedTask::start(OfferDetailPageActions::createOrder(*this)); };
    callbacks.onOpenLinkedOrders = [this] { DetachedTask::start(OfferDetailPageActions::openLinkedOrders(*this)); };
    callbacks.onDelete = [this] { DetachedTask::start(OfferDetailPageActions::confirmDelete(*this)); };
    callbacks.onAccessSaved = OfferDetailPageActions::accessSavedHandler(*this);
    auto *buttons = new OfferDetailActionButtons(std::move(state), std::move(callbacks));
    buttons->setObjectName(QStringLiteral("offerDetailActionButtons"));
    return buttons;
}

void OfferDetailPage::rebuild()
{
    // The page keeps its place across the rebuild (an action done, a change from another computer).
    // Held before anything changes the content's height (the busy blocker, the old column).
    AppScrollPosition::of(static_cast<QScrollArea *>(scroll_)->verticalScrollBar()).hold();
    // The language, the pricing right, the capabilities and the busy state are read once up front,
    // so the sections of one rebuild agree with each other.
    const QString language = languageCode();
    const bool pricing = showPricing();
    updateTitle();
    const OfferDetailDisplay display = OfferDetailDisplay::fromOffer(offer_, language, pricing);
    const OfferDetailCapabilities caps = capabilities();
    const bool busy = isBusy();

    // Set on each rebuild to the current state, so back navigation is released again by the same
    // rebuild that follows the end of the last running action.
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, busy);
    blocker_->setVisible(busy);
    if (busy)
        blocker_->raise();

    // The old column may be the sender of the click that got here: it goes after this event.
    if (column_) {
        // The host layout holds the FormCardWidthLimiter around the column, not the column itself.
        // This relies on the limiter being the column's direct parent, so that the wrapper is what
        // gets removed and deleted. Hiding comes first because deleteLater leaves the widget alive
        // until control returns to the event loop.
        column_->hide();
        contentHost_->layout()->removeWidget(column_->parentWidget());
        column_->parentWidget()->deleteLater();
    }

    auto *column = new OfferDetailColumn;
    column->setObjectName(QStringLiteral("offerDetailColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionGap);
    // These still point into the old column. Clearing them before the optional sections are added
    // leaves null for a section that is absent this time, not a pointer to a widget about to be
    // deleted.
    sections_.clear();
    banner_ = nullptr;
    metaCard_ = nullptr;
    history_ = nullptr;
    // Puts a card into the layout and records it, so sections_ follows the order on screen. The
    // action buttons are added to the layout directly and are not part of the list.
    const auto add = [&](QWidget *section) {
        sections_ << section;
        layout->addWidget(section);
    };

    summaryCard_ = new OfferDetailSummaryCard(offer_, language);
    add(summaryCard_);

    if (pendingDiscountRequest_) {
        DiscountRequestPendingBanner::Options options;
        options.request = *pendingDiscountRequest_;
        options.requesterName = OfferDetailLifecycleHandler::resolveUserName(pendingDiscountRequest_->requestedByUserId, users_);
        options.managerName = OfferDetailLifecycleHandler::resolveUserName(pendingDiscountRequest_->assignedManagerUserId, users_);
        options.canFulfill = caps.canFulfillDiscountRequest;
        options.canReject = caps.canRejectDiscountRequest;
        options.canCancel = caps.canCancelDiscountRequest;
        // Narrower than isBusy: a PDF being opened or a deletion blocks the page, but does not
        // mark the banner itself as busy.
        options.busy = isEditingPricing_ || isDiscountActionRunning_;
        // Each callback is set under the same capability as its flag above, so an action that is
        // not allowed has nothing to call.
        if (caps.canFulfillDiscountRequest)
            options.onFulfill = [this] { DetachedTask::start(OfferDetailPageActions::fulfilDiscountRequest(*this)); };
        if (caps.canRejectDiscountRequest)
            options.onReject = [this] { DetachedTask::start(OfferDetailPageActions::rejectDiscountRequest(*this)); };
        if (caps.canCancelDiscountRequest)
            options.onCancel = [this] { DetachedTask::start(OfferDetailPageActions::cancelDiscountRequest(*this)); };
        banner_ = new DiscountRequestPendingBanner(std::move(options));
        banner_->setObjectName(QStringLiteral("offerDetailPendingBanner"));
        add(banner_);
    }

    add(new OfferDetailSectionCard(QStringLiteral("offer_detail_section_customer"), display.customerRows));
    add(new OfferDetailSectionCard(QStringLiteral("offer_detail_section_tank"), display.tankRows));
    // An empty list drops the whole card, so no section title is left standing above nothing.
    if (!display.pricingRows.isEmpty())
        add(new OfferDetailSectionCard(QStringLiteral("offer_detail_section_pricing"), display.pricingRows));
    add(new OfferDetailSectionCard(QStringLiteral("offer_detail_section_terms"), display.termsRows));

    if (preparedByLoaded_) {
        // The date and the time below both come from this one converted value, so they cannot end
        // up on different sides of midnight.
        const QDateTime local = core::FirmTime::of(offer_.date);
        const QList<OfferDetailInfoRow> rows{
            {LabelTranslation::translate(QStringLiteral("offer_detail_date"), language),
             OfferVyrelListCardDisplay::shortDate(local.date(), language), false, false, std::nullopt},
            {LabelTranslation::translate(QStringLiteral("offer_detail_time"), language),
             local.time().toString(QStringLiteral("HH:mm")), false, false, std::nullopt},
            {LabelTranslation::translate(QStringLiteral("pdf_prepared"), language),
             preparedByName_.value_or(QStringLiteral("-")), false, false, std::nullopt},
        };
        metaCard_ = new OfferDetailSectionCard(QStringLiteral("offer_detail_section_meta"), rows);
        add(metaCard_);
    }

    if (!discountRequestHistory_.isEmpty()) {
        // The section's name lookup gets its own copy of the list, so it does not reach back into
        // users_, which a later load replaces.
        const QList<auth::AppUser> users = users_;
        history_ = new DiscountRequestHistorySection(discountRequestHistory_, language, [users](const QString &userId) {
            return OfferDetailLifecycleHandler::resolveUserName(userId, users);
        });
        history_->setObjectName(QStringLiteral("offerDetailHistory"));
        add(history_);
    }

    actionButtons_ = buildActionButtons(caps, pricing);
    if (actionButtons_)
        layout->addWidget(actionButtons_);
    // Takes up the spare height, so on a tall page the cards keep their own height and stay at the
    // top.
    layout->addStretch(1);

    column_ = column;
    contentHost_->layout()->addWidget(new FormCardWidthLimiter(column, kContentMaxWidth));
    // Sent last, when the new column is in the layout and the section pointers are set, so a
    // listener can already read them.
    Q_EMIT rebuilt();
}

} // namespace features::offers
