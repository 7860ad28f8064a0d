#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/offer_detail_action_host_stub.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The offer detail page's actions over a stand-in page on a real navigator, for the firm's root,
// in English and the light theme.
class OfferDetailActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Read before the locale is changed below, so that TearDown can put back the language that
        // was in use.
        previousLanguage_ = LabelTranslation::currentLanguage();
        LocalPreferences::resetInstanceForTesting(dir_.path());
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        OffersListController::resetInstanceForTesting();
        OffersListController::setHooks({});
        OfferDetailOrderLinks::install({});
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));

        host_ = new OfferDetailActionHostStub(offer());
        host_->user = auth::AppUser(QStringLiteral("root"), QStringLiteral("Root"), QStringLiteral("root@a.test"))
                          .withIsRoot(true);
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offers")), QSize(1000, 800));
        // The route's builder holds the raw page pointer by value. With this push the resting
        // stack is two routes deep: the offers label at index 0, the page at index 1.
        window_->navigator->push(new AppPageRoute([host = host_.data()] { return host; }), false);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, while the controllers and settings that its pages may use are
        // still the ones set up for the test.
        window_.reset();
        QCoreApplication::processEvents();
        OfferDetailOrderLinks::install({});
        OffersListController::setHooks({});
        OffersListController::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
    }

    // Made afresh on each call. The prices differ by 20 percent VAT (100000 and 120000), and the
    // creator's id matches the user that SetUp gives the page.
    static Offer offer()
    {
        Offer o;
        o.id = QStringLiteral("o1");
        o.offerNumber = QStringLiteral("1001");
        o.customerTitle = QStringLiteral("Aegean Farms");
        o.currency = QStringLiteral("TL");
        o.priceExclVat = 100000;
        o.priceInclVat = 120000;
        o.date = QDateTime(QDate(2026, 2, 3), QTime(10, 0));
        o.aFull = 3;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = 13.99;
        o.material = QStringLiteral("Galvaniz");
        o.createdByUserId = QStringLiteral("root");
        return o;
    }

    // The id also ends the order's code: order("b", false) is an active order that the picker
    // shows as "1001 · WO-b".
    static OfferLinkedOrder order(const QString &id, bool cancelled)
    {
        return OfferLinkedOrder{id, 1, cancelled, QStringLiteral("1001"), QStringLiteral("WO-") + id};
    }

    // Two at rest; a sheet, confirmation or price page over the detail page makes it three.
    int routeCount() const { return int(window_->navigator->routes().size()); }
    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }
    // Searches the top route alone, so a widget of the same name on a covered page is not found.
    // The default type finds buttons; labels and other widgets need their type named. Null when
    // nothing matches.
    template <class T = QAbstractButton>
    T *onTop(const QString &name) const
    {
        return topWidget() ? topWidget()->findChild<T *>(name) : nullptr;
    }
    // The title of the confirmation on top, empty when the top is no confirmation.
    QString confirmationTitle() const
    {
        auto *title = onTop<QLabel>(QStringLiteral("confirmTitle"));
        return title ? title->text() : QString();
    }

    // Builds the row of buttons for the given capabilities as a child of the page. The callbacks
    // look up host_ when a button is pressed, so the page must still exist by then. The same state
    // goes in twice, through the constructor and through setState, which also takes the row
    // through its update path.
    OfferDetailActionButtons *buttonsFor(const OfferDetailCapabilities &capabilities)
    {
        OfferDetailActionButtons::Callbacks callbacks;
        callbacks.onDelete = [this] { DetachedTask::start(OfferDetailPageActions::confirmDelete(*host_)); };
        callbacks.onEditPricing = [this] { DetachedTask::start(OfferDetailPageActions::editPricing(*host_)); };
        callbacks.onOpenLinkedOrders = [this] { DetachedTask::start(OfferDetailPageActions::openLinkedOrders(*host_)); };
        auto *buttons = new OfferDetailActionButtons({host_->offer(), capabilities, std::nullopt, true}, callbacks, host_);
        buttons->setState({host_->offer(), capabilities, std::nullopt, true});
        buttons->resize(400, 300);
        buttons->show();
        return buttons;
    }

    // Holds the preferences written during a test. The directory is removed with the fixture
    // object, after TearDown has pointed the preferences away from it.
    QTemporaryDir dir_;
    QString previousLanguage_;
    // Becomes null by itself when the page is destroyed, so it does not keep the page alive.
    QPointer<OfferDetailActionHostStub> host_;
    std::unique_ptr<NavigatorWindow> window_;
};
