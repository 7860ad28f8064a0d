#pragma once

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace common;

// The message of the toast on screen; empty when there is none.
inline QString currentToastText()
{
    AppSnackBarHost *toast = AppSnackBar::current();
    return toast ? toast->message() : QString();
}

// A window with the application's navigator, showing `page` as its first route.
struct NavigatorWindow {
    explicit NavigatorWindow(QWidget *page, QSize size = QSize(1000, 700))
        : navigator(std::make_unique<AppNavigator>())
    {
        navigator->resize(size);
        NavigationService::setNavigator(navigator.get());
        navigator->push(new AppPageRoute([page] { return page; }), false);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
        (void)QTest::qWaitForWindowExposed(navigator.get());
        QCoreApplication::processEvents();
    }
    ~NavigatorWindow() { NavigationService::setNavigator(nullptr); }

    template <class T>
    T *find(const QString &name = QString()) const
    {
        return navigator->findChild<T *>(name);
    }

    std::unique_ptr<AppNavigator> navigator;
};

// Counts haptic requests by kind; desktops have none, so tests install this.
struct HapticsRecorder {
    HapticsRecorder()
    {
        AppHaptics::reset();
        AppHaptics::setPlatform([this](AppHaptics::Kind kind) -> QCoro::Task<> {
            kinds.append(kind);
            co_return;
        });
    }
    ~HapticsRecorder()
    {
        AppHaptics::setPlatform({});
        AppHaptics::reset();
    }
    int count(AppHaptics::Kind kind) const { return int(kinds.count(kind)); }
    QList<AppHaptics::Kind> kinds;
};
