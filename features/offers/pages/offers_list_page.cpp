/*
 * Wires the offers tab to a shared controller in a one-way loop. The search field and the period
 * filter write to the controller, and its change signal makes the page pull everything back and
 * push it into the widgets. Sign-in changes and language changes lead to the same rebuild, so
 * there is a single place where the widgets are brought up to date. A blocker laid over the page
 * follows the controller's deleting flag.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offers_list_page.h"

#include "common/dashboard/list_search_filter_toolbar.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/widgets/offers_list_search_field.h"
#include "features/offers/widgets/offers_vyrel_list_body.h"
#include "features/offers/widgets/offers_vyrel_period_filter.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr qreal kMaxContentWidth = 1000;
constexpr int kToolbarSpacing = 6;
constexpr int kCountBadgeMinWidth = 44;

} // namespace

OffersListPage::OffersListPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offersListPage"));
    OffersListController &controller = OffersListController::instance();

    // The callbacks capture nothing and look the controller up when called. They only pass the
    // input on; the widgets are refreshed later by rebuild.
    search_ = new OffersListSearchField(
        controller.searchQuery(),
        [](const QString &text) { OffersListController::instance().setSearchQuery(text); },
        [] { OffersListController::instance().clearSearchQuery(); });
    filter_ = new OffersVyrelPeriodFilter(controller.periodFilter(), [](OfferListPeriodFilter filter) {
        OffersListController::instance().setPeriodFilter(filter);
    });
    auto *count = new AppVyrelCountBadge(0);
    count->setObjectName(QStringLiteral("offersCountBadge"));
    // Keeps a short number from making the badge narrower than 44 pixels.
    count->setMinimumWidth(kCountBadgeMinWidth);
    count_ = count;
    // The toolbar shows every control it lays out; the slot lets the badge come and go in it.
    auto *countSlot = new QWidget;
    auto *slotLayout = new QHBoxLayout(countSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(count_);
    auto *toolbar = new ListSearchFilterToolbar(search_, filter_, countSlot, nullptr, kToolbarSpacing);
    body_ = new OffersVyrelListBody;
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(QStringLiteral("offers_title")), body_,
                                       {}, toolbar, kMaxContentWidth, 0, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // Child of the page but in no layout, so its size has to be kept in step by hand, here through
    // rebuild and resizeEvent.
    blocker_ = new AppInputBlocker(this, QStringLiteral("offersInputBlocker"));

    connect(&controller, &OffersListController::changed, this, &OffersListPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, &OffersListPage::rebuild);
    // The title is set outside rebuild because it depends on the language alone. The rebuild that
    // follows passes the new language code on to the list.
    VyrelThemeScope::followLanguage(this, [this] {
        scaffold_->setTitle(LabelTranslation::translate(QStringLiteral("offers_title")));
        rebuild();
    });
}

// Copies the controller's whole state into the widgets rather than tracking what changed, so it
// can run at any time after construction and in response to any of the signals.
void OffersListPage::rebuild()
{
    const OffersListController &controller = OffersListController::instance();
    // Read once and used for both the filtering and the body's state, so the two agree within one
    // pass.
    const bool signedIn = auth::AuthController::instance().isSignedIn();
    const QList<Offer> shown = controller.filteredOffers(signedIn);

    search_->setText(controller.searchQuery());
    filter_->setFilter(controller.periodFilter());
    // The cast is valid because the constructor stores nothing but an AppVyrelCountBadge in this
    // member, which the header declares as a plain QWidget.
    auto *count = static_cast<AppVyrelCountBadge *>(count_);
    // The back end's count of every offer the period and the search find, loaded or not; the
    // shown ones until it has answered.
    count->setCount(controller.totalCount().value_or(shown.size()));
    // Visibility depends on whether there are offers at all, not on the number displayed, and the
    // badge stays hidden during loading.
    count->setVisible(!controller.isLoading() && controller.hasAnyOffers());

    // A full snapshot handed over in one call. It carries both the controller's offers and the
    // filtered subset, so the body never combines values from two different passes.
    OffersVyrelListBody::State state;
    state.languageCode = LabelTranslation::currentLanguage();
    state.offers = controller.offers();
    state.hasAnyOffers = controller.hasAnyOffers();
    state.shownOffers = shown;
    state.isLoading = controller.isLoading();
    state.isSignedIn = signedIn;
    state.users = controller.users();
    body_->setState(std::move(state));

    const bool deleting = controller.isDeleting();
    if (deleting != blocker_->isVisible()) {
        blocker_->setGeometry(rect());
        blocker_->setVisible(deleting);
        if (deleting) {
            // Raising puts the blocker above its sibling widgets so that it gets the mouse, and
            // taking the focus keeps key presses from still reaching the control that had it.
            blocker_->raise();
            blocker_->setFocus();
        }
    }
}

// Without this the blocker would keep its old size after a resize and leave part of the page
// uncovered.
void OffersListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    blocker_->setGeometry(rect());
}

} // namespace features::offers
