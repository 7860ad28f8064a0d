/*
 * Switches the offers area between a loading skeleton, the list and an empty page, all held in one
 * stack. Each setState call picks the page, and for the list it turns every shown offer into a
 * comparable row, adding the order, badge and highlight data held by the controller. Taps,
 * refreshes and loading of further pages go back to that controller. shown_ records the current
 * page and gates both the loading of more offers and the rebuild on a theme change, so it must be
 * kept in step with the stack.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offers_vyrel_list_body.h"

#include "common/lists/app_refresh_indicator.h"
#include "common/lists/app_vyrel_animated_item_list.h"
#include "common/lists/app_vyrel_list_empty_state.h"
#include "common/lists/app_vyrel_list_skeleton.h"
#include "common/lists/app_vyrel_scroll_to_top_overlay.h"
#include "common/lists/list_end_watcher.h"
#include "core/utils/detached_task.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/utils/offer_prepared_by.h"
#include "features/offers/widgets/offer_vyrel_list_card.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr char32_t kEmptyGlyph = 0xE1AA;  // the offers tab's file outline
constexpr char32_t kSearchGlyph = 0xE3C7; // search
// Shared by the skeleton and the empty page, so their content starts at the same height.
constexpr int kTopGap = 4;

// Used by both the refresh indicator and the empty page. It touches no widget, so it does not
// depend on this body staying alive while it runs.
QCoro::Task<> refreshOffers()
{
    co_await OffersListController::instance().refreshOffers();
}

} // namespace

// What one card is drawn from. Offers carry no value equality, so a row compares the offer's
// stored form: a card is rebuilt exactly when something it shows may have changed.
struct OffersListRow {
    Offer offer;
    QString languageCode;
    bool showPreparedBy = false;
    QString preparedByName;
    bool hasActiveOrder = false;
    std::optional<DiscountRequestListBadgeStatus> discountBadge;
    // Stands in for the tap callback, which cannot be compared; a change here still makes the rows
    // differ.
    bool tappable = false;
    bool highlighted = false;

    bool operator==(const OffersListRow &other) const
    {
        // The plain fields are compared first, so the costly conversion of both offers to JSON
        // runs only when all of them are equal. A field added to the row must be added here too,
        // or a change in it goes unnoticed.
        return highlighted == other.highlighted && languageCode == other.languageCode && showPreparedBy == other.showPreparedBy
            && preparedByName == other.preparedByName && hasActiveOrder == other.hasActiveOrder
            && discountBadge == other.discountBadge && tappable == other.tappable
            && offer.toJson() == other.offer.toJson();
    }
};

using OffersAnimatedList = AppVyrelAnimatedItemList<OffersListRow>;

OffersVyrelListBody::OffersVyrelListBody(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offersListBody"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);

    skeleton_ = new QWidget;
    auto *skeletonColumn = new QVBoxLayout(skeleton_);
    skeletonColumn->setContentsMargins(0, kTopGap, 0, 0);
    skeletonColumn->addWidget(new AppVyrelListSkeleton);
    skeletonColumn->addStretch(1);
    stack_->addWidget(skeleton_);

    auto *list = new OffersAnimatedList(
        [](const OffersListRow &row) { return row.offer.id; },
        [this](const OffersListRow &row, int) -> QWidget * {
            OfferVyrelListCard::Options card;
            card.offer = row.offer;
            card.languageCode = row.languageCode;
            card.showPreparedBy = row.showPreparedBy;
            card.preparedByName = row.preparedByName;
            card.hasActiveOrder = row.hasActiveOrder;
            card.discountBadge = row.discountBadge;
            card.isHighlighted = row.highlighted;
            if (row.tappable) {
                // The callback may be called after this body is gone, hence the guarded pointer.
                // The offer is copied because the row is only a reference passed to this function.
                QPointer<OffersVyrelListBody> self(this);
                const Offer offer = row.offer;
                card.onTap = [self, offer] {
                    if (!self)
                        return;
                    DetachedTask::start(OffersListController::instance().openOfferDetail(self, offer));
                };
            }
            return new OfferVyrelListCard(card);
        });
    list->setObjectName(QStringLiteral("offersList"));
    AppScrollNotifier::attach(list);
    // The list holds the pages loaded so far; the next comes as the reader nears the end.
    new ListEndWatcher(list, [this] {
        // Rows can remain in the list while the skeleton is in front, and reaching their end then
        // must not ask for another page.
        if (shown_ == Shown::list)
            OffersListController::instance().loadMore();
    });
    // The list is kept as a plain widget and cast back with static_cast where rows are set or
    // searched, so nothing but an OffersAnimatedList may be stored here.
    listView_ = list;
    auto *indicator = new AppRefreshIndicator(&refreshOffers, list, 0, 40);
    listPage_ = new AppVyrelScrollToTopOverlay(indicator, list);
    stack_->addWidget(listPage_);
    // The skeleton shows until the first setState call.
    stack_->setCurrentWidget(skeleton_);
    applyInsets();
    // Passing the current kind makes the changed look the reason for the rebuild. The other pages
    // are left alone here.
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, [this] {
        if (shown_ == Shown::empty || shown_ == Shown::noResults)
            showEmpty(shown_);
    });
}

OffersVyrelListBody::~OffersVyrelListBody() = default;

QWidget *OffersVyrelListBody::list() const
{
    return listView_;
}

QWidget *OffersVyrelListBody::currentView() const
{
    return stack_->currentWidget();
}

// Insets are read again on a change of any dynamic property, without checking which one it was.
bool OffersVyrelListBody::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange)
        applyInsets();
    return QWidget::event(event);
}

void OffersVyrelListBody::applyInsets()
{
    const QMargins insets = AppViewInsets::of(this);
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->setContentsMargins(0, insets.top(), 0, insets.bottom());
}

// Loading wins over everything else, even when offers are present; then comes the empty case, then
// the rows. While loading, the list keeps its old rows behind the skeleton.
void OffersVyrelListBody::setState(State state)
{
    state_ = std::move(state);
    if (state_.isLoading) {
        shown_ = Shown::skeleton;
        stack_->setCurrentWidget(skeleton_);
        return;
    }
    if (state_.shownOffers.isEmpty()) {
        // The plain empty page needs both no offers in the state and hasAnyOffers false. With 5
        // offers and none shown, or with no offers but hasAnyOffers true, the no-results page
        // appears.
        showEmpty(state_.offers.isEmpty() && !state_.hasAnyOffers ? Shown::empty : Shown::noResults);
        // Cleared after showEmpty, so shown_ has already left the list state and emptying the list
        // cannot trigger loading more.
        static_cast<OffersAnimatedList *>(listView_)->setItems({});
        return;
    }
    const OffersListController &controller = OffersListController::instance();
    const bool tappable = static_cast<bool>(OffersListController::hooks().openOfferDetail);
    QList<OffersListRow> rows;
    rows.reserve(state_.shownOffers.size());
    for (const Offer &offer : std::as_const(state_.shownOffers)) {
        OffersListRow row;
        row.offer = offer;
        row.languageCode = state_.languageCode;
        row.showPreparedBy = state_.isSignedIn;
        if (state_.isSignedIn)
            row.preparedByName = resolveOfferPreparedByName(offer, state_.users);
        row.hasActiveOrder = controller.activeOrderOfferIds().contains(offer.id);
        const auto badge = controller.discountBadgesByOfferId().constFind(offer.id);
        // An offer without an entry keeps its optional empty, which is different from having a
        // pending badge.
        if (badge != controller.discountBadgesByOfferId().constEnd())
            row.discountBadge = *badge;
        row.tappable = tappable;
        row.highlighted = controller.highlightedOfferId() == offer.id;
        rows.append(row);
    }
    static_cast<OffersAnimatedList *>(listView_)->setItems(rows);
    shown_ = Shown::list;
    stack_->setCurrentWidget(listPage_);
    scrollHighlightedIntoView();
}

// Scrolls to a highlighted offer once per id, so later updates with the same highlight do not pull
// the reader back to it.
void OffersVyrelListBody::scrollHighlightedIntoView()
{
    const std::optional<QString> highlighted = OffersListController::instance().highlightedOfferId();
    if (!highlighted || highlighted == scrolledToOfferId_)
        return;
    // The list lays its rows out after the frame; look for the card once that has happened.
    QTimer::singleShot(0, this, [this, id = *highlighted] {
        auto *list = static_cast<OffersAnimatedList *>(listView_);
        for (int i = 0; i < list->rowCount(); ++i) {
            // The cast gives null for a row whose content is not a card, and such a row is
            // skipped.
            auto *card = qobject_cast<OfferVyrelListCard *>(list->rowContent(i));
            if (card && card->offer().id == id) {
                list->ensureWidgetVisible(card);
                // Recorded only when the card was found. If the offer is not among the rows yet,
                // the next setState that shows the list tries again.
                scrolledToOfferId_ = id;
                return;
            }
        }
    });
}

void OffersVyrelListBody::showEmpty(Shown kind)
{
    // The empty state draws its texts and colours once; a new language or theme builds it anew.
    const QString look = state_.languageCode + (VyrelThemeScope::isDark() ? QStringLiteral(":dark") : QStringLiteral(":light"));
    // Repeated calls with the same kind, language and theme reuse the page.
    if (shown_ != kind || !empty_ || emptyLook_ != look) {
        emptyLook_ = look;
        if (empty_) {
            // The old page leaves the stack at once but is deleted later, from the event loop, so
            // a call still running inside it can finish.
            stack_->removeWidget(empty_);
            empty_->deleteLater();
        }
        const bool noResults = kind == Shown::noResults;
        auto *empty = new AppVyrelListEmptyState(
            AppIconData::duziva(noResults ? kSearchGlyph : kEmptyGlyph),
            noResults ? QStringLiteral("offers_search_no_results_title") : QStringLiteral("offers_empty_title"),
            noResults ? QStringLiteral("offers_search_no_results_message") : QStringLiteral("offers_empty_message"),
            &refreshOffers);
        empty->setObjectName(noResults ? QStringLiteral("offersNoResults") : QStringLiteral("offersEmpty"));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, kTopGap, 0, 0);
        column->addWidget(empty);
        empty_ = page;
        stack_->addWidget(page);
    }
    // Set only after the test above, which needs the previous value to notice a change of kind.
    shown_ = kind;
    stack_->setCurrentWidget(empty_);
}

} // namespace features::offers
