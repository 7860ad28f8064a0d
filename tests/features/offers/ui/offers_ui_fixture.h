/*
 * Shared base for tests that show the offers list: it gives each test a new list controller
 * without hooks, English texts, sample offers and a window holding the page. A test fills the
 * controller, calls showPage and then waitForCards to reach the cards. The controller is a
 * process-wide instance, so the window must be gone before it is replaced.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "features/auth/domain/app_user.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offer.h"
#include "common/lists/animated_item_list_view.h"
#include "features/offers/pages/offers_list_page.h"
#include "features/offers/widgets/offer_vyrel_list_card.h"
#include "features/offers/widgets/offers_vyrel_list_body.h"
#include "tests/common/widget_test_support.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;

// A fresh offers list controller per test, filled the way its watches would fill it, and the
// offers tab shown in a window with a navigator.
class OffersUiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        OffersListController::resetInstanceForTesting();
        OffersListController::setHooks({});
    }
    void TearDown() override
    {
        // The page uses the controller, so it is destroyed before the hooks and the instance
        // change.
        window_.reset();
        OffersListController::setHooks({});
        OffersListController::resetInstanceForTesting();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    static OffersListController &controller() { return OffersListController::instance(); }

    // The prices fit a VAT of 20 percent (100,000 x 1.2 = 120,000). Tests change single fields on
    // the returned copy.
    static Offer offer(const QString &id, const QString &customer, const QString &number = QStringLiteral("1001"))
    {
        Offer o;
        o.id = id;
        o.offerNumber = number;
        o.customerTitle = customer;
        o.currency = QStringLiteral("TL");
        o.priceExclVat = 100000;
        o.priceInclVat = 120000;
        o.date = QDateTime(QDate(2025, 7, 3), QTime(10, 0));
        o.aFull = 3;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = 13.99;
        o.material = QStringLiteral("Galvaniz");
        return o;
    }

    // Each call replaces the previous window. page_ is a plain pointer to a page living in
    // window_, so it is valid only as long as that window.
    OffersListPage *showPage(QSize size = QSize(1000, 800))
    {
        page_ = new OffersListPage;
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        return page_;
    }

    // The cards on the list once its sync has placed `count` rows.
    QList<OfferVyrelListCard *> waitForCards(int count) const
    {
        // Needs showPage to have run, as page_ is null before that.
        auto *list = static_cast<AnimatedItemListView *>(page_->body()->list());
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return list->rowCount() == count && list->visibleRowCount() == count;
        }));
        QList<OfferVyrelListCard *> cards;
        // After a timeout the failure is recorded and the rows present are still returned, so the
        // result may be shorter than asked for. A row whose content is not a card gives a null
        // entry. Callers therefore use value(0) or check the size first.
        for (int i = 0; i < list->rowCount(); ++i)
            cards << qobject_cast<OfferVyrelListCard *>(list->rowContent(i));
        return cards;
    }

    OffersListPage *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
};
