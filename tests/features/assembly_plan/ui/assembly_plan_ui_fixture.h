/*
 * Gives the assembly plan's widget tests a window to open sheets in, and a way to start a flow
 * without waiting for its answer. A test starts the flow with launch, drives the sheet on the top
 * route by widget name through click and type, and then reads the Pending the flow fills in. Both
 * sides run on one event loop, so a test has to keep that loop turning, for example with
 * waitUntil, before it reads the outcome. SheetsFixture sets the label language in SetUp and puts
 * language and theme back in TearDown, since both outlive the window.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/orders/domain/order.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace assemblyplanuitest {

using testsupport::waitUntil;

// The answer of a flow started without waiting for it, once it is there.
template <class T>
struct Pending {
    // Set on success and on failure alike, so a test waits for this flag and then looks at error
    // before it uses value.
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <class T>
std::shared_ptr<Pending<T>> launch(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    // The lambda captures nothing and takes the task and the shared result as parameters, because
    // a coroutine keeps its parameters in its own frame while captures would die with the
    // temporary lambda. The shared pointer also lets the caller drop its Pending while the flow is
    // still running.
    core::DetachedTask::start([](QCoro::Task<T> running, std::shared_ptr<Pending<T>> into) -> QCoro::Task<void> {
        try {
            QCoro::Task<T> awaited = std::move(running);
            into->value = co_await std::move(awaited);
        } catch (...) {
            into->error = std::current_exception();
        }
        // Comes last, after value or error is in place, so whoever sees done finds the outcome
        // complete.
        into->done = true;
    }(std::move(task), pending));
    return pending;
}

// A task without a result has no value to store, so true stands for having finished without an
// exception; after a throw value stays empty and error is set.
inline std::shared_ptr<Pending<bool>> launch(QCoro::Task<void> task)
{
    auto pending = std::make_shared<Pending<bool>>();
    core::DetachedTask::start([](QCoro::Task<void> running, std::shared_ptr<Pending<bool>> into) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> awaited = std::move(running);
            co_await std::move(awaited);
            into->value = true;
        } catch (...) {
            into->error = std::current_exception();
        }
        into->done = true;
    }(std::move(task), pending));
    return pending;
}

// A window with a navigator whose first page stands in for the plan; sheets open over it.
class SheetsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("plan")), QSize(900, 1000));
    }
    void TearDown() override
    {
        // The window goes first, so none of its widgets is alive when the theme and the language
        // change beneath it.
        window_.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    QWidget *page() const { return window_->navigator->routes().first()->widget(); }
    int routeCount() const { return int(window_->navigator->routes().size()); }
    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }

    // The shown one: a rebuilt part's old widgets linger hidden until the event loop deletes them.
    template <class T = QWidget>
    T *onTop(const QString &name) const
    {
        if (!topWidget())
            return nullptr;
        for (T *found : topWidget()->findChildren<T *>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    template <class T = QWidget>
    T *waitOnTop(const QString &name) const
    {
        T *found = nullptr;
        // The lambda writes found on each poll, so after a timeout it is null. The failure
        // recorded here does not stop the test, which is why callers assert the pointer before
        // they use it.
        EXPECT_TRUE(waitUntil([&] { return (found = onTop<T>(name)) != nullptr && found->isVisible(); })) << name.toStdString();
        return found;
    }
    // A real mouse click in the middle of the named button of the top route.
    void click(const QString &name)
    {
        auto *button = waitOnTop<QAbstractButton>(name);
        // A failed ASSERT leaves this helper but not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void type(const QString &fieldName, const QString &text)
    {
        auto *field = waitOnTop<QWidget>(fieldName);
        ASSERT_TRUE(field) << fieldName.toStdString();
        auto *editor = field->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->setFocus();
        // The keys go into the line edit inside the named field. Nothing clears it first, so text
        // already there is not removed by this helper.
        QTest::keyClicks(editor, text);
    }
    void waitForRoutes(int count) const { ASSERT_TRUE(waitUntil([&] { return routeCount() == count; })) << routeCount(); }

    std::unique_ptr<NavigatorWindow> window_;
};

inline features::orders::Order unscheduled(const QString &id, const QString &customer, double volume = 12.5)
{
    features::orders::Order order = orderfixtures::plainOrder(id);
    order.customerTitle = customer;
    order.status = features::orders::OrderStatus::approved;
    order.volume = volume;
    return order;
}

} // namespace assemblyplanuitest
