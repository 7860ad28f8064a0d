#pragma once

#include "app/splash/splash_controller.h"
#include "app/splash/splash_route.h"
#include "app/splash/splash_screen.h"
#include "app/widgets/connectivity_gate.h"
#include "core/localization/label_translation.h"
#include "core/services/connectivity_service.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/controllers/session_controller.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/navigation/navigation_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::exchange_rates;

// The whole installation on a temporary database, a clock that moves only when the test moves
// it, and the application's navigator with the connectivity gate, opened on the splash.
class SplashFixture : public accounts::AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        clock = std::make_shared<ManualClock>();
        AppClock::setInstanceForTesting(clock);
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        SplashController::resetForTesting();
        AuthPostGateController::resetForTesting();
        ExchangeRateController::resetForTesting();
        SessionController::resetForTesting();
    }

    void TearDown() override
    {
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        ConnectivityService::setHostResolverForTesting(std::nullopt);
        AuthGateStatusReporter::clearListener();
        SessionController::resetForTesting();
        ExchangeRateController::resetForTesting();
        AuthPostGateController::resetForTesting();
        SplashController::resetForTesting();
        AccountsFixture::TearDown();
    }

    void openSplash(QSize size = QSize(800, 600))
    {
        navigator = std::make_unique<AppNavigator>();
        navigator->resize(size);
        NavigationService::setNavigator(navigator.get());
        gate = ConnectivityGate::attach(navigator.get());
        navigator->push(makeSplashRoute(), false);
        navigator->show();
        QCoreApplication::processEvents();
        // The database check runs on a worker before the first step arms its limits on the
        // clock; a test that then moves the clock must find them armed, however busy the machine.
        for (int round = 0; round < 1000 && clock->pendingWaits() == 0; ++round) {
            testsupport::waitForIdleWorkers();
            QCoreApplication::processEvents();
        }
        splash = navigator->findChild<SplashScreen *>();
        ASSERT_TRUE(splash);
    }

    // The local-only mode: no back end; the public host name answers as `resolver` says.
    void useLocalOnly(ConnectivityService::HostResolver resolver)
    {
        FirebaseBootstrap::resetForTesting();
        ConnectivityService::setHostResolverForTesting(std::move(resolver));
    }

    // Moves the clock in small steps, letting the back end's work run in between, until
    // `done` holds or `limit` of clock time has passed; whether it held. The clock moves only
    // while no worker thread is busy (password hashing runs on them), so however slow the
    // machine, the application's limits never pass while its work is still running.
    bool drive(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        constexpr std::chrono::milliseconds step(5);
        for (auto passed = std::chrono::milliseconds(0); passed <= limit; passed += step) {
            if (!testsupport::waitForIdleWorkers())
                return false;
            QCoreApplication::processEvents();
            // Replaced routes go with deferred deletion, which a nested processEvents skips.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (done())
                return true;
            clock->advance(step);
        }
        return false;
    }

    QWidget *topPage() const
    {
        AppRoute *top = navigator->topRoute();
        return top ? top->widget() : nullptr;
    }
    template <class Page>
    Page *top() const
    {
        return qobject_cast<Page *>(topPage());
    }
    // Waits on the real clock, letting replaced routes go, until `done` holds; whether it did.
    static bool settle(const std::function<bool()> &done, int timeoutMs = testsupport::kWaitCeilingMs)
    {
        return testsupport::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        }, timeoutMs);
    }
    // The first child of `root` of type W (named `name`, when given) that is shown.
    template <class W>
    static W *visibleChild(QWidget *root, const QString &name = {})
    {
        for (W *w : root->findChildren<W *>(name)) {
            if (w->isVisibleTo(root))
                return w;
        }
        return nullptr;
    }
    bool isOn(const char *pageClass) const
    {
        QWidget *page = topPage();
        return page && page->inherits(pageClass);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppNavigator> navigator;
    ConnectivityGate *gate = nullptr;
    QPointer<SplashScreen> splash;
};
