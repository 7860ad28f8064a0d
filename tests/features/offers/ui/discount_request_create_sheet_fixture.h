/*
 * Provides the fixture that opens the discount request sheet in a narrow window and lets a test
 * follow its outcome. open starts a coroutine that shows the sheet, keeps its task and returns a
 * shared outcome once the managers have loaded. The test then works the controls through the
 * finders and waits for the outcome to be marked done when the sheet closes.
 */
#pragma once

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <vector>

using namespace features;
using namespace features::offers;

// A sheet closed without a request leaves request empty, so done is what tells that case from a
// sheet still open.
struct CreateOutcome {
    bool done = false;
    std::optional<DiscountRequest> request;
};

// The parameters are taken by value so that they live in the coroutine's frame while the sheet is
// open. The request is written before done, so whoever sees done can read the result.
inline QCoro::Task<void> createInto(QWidget *context, Offer offer, auth::AppUser requester, std::shared_ptr<CreateOutcome> out)
{
    out->request = co_await showDiscountRequestCreateSheet(context, std::move(offer), std::move(requester), true);
    out->done = true;
}

// The create sheet on a real back end: firm A's quoting clerk asks, its founder and a manager
// may answer.
class DiscountRequestCreateSheetTest : public ::offers::OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        manager = addStaff(firmA, QStringLiteral("manager@a.test"),
                           {{"name", QStringLiteral("Aylin Manager")}, {"isManager", true}, {"createQuotes", true}});
        page_ = new QWidget;
        window_ = std::make_unique<NavigatorWindow>(page_, QSize(500, 900));
    }
    // The window is destroyed while the back end still exists.
    void TearDown() override
    {
        window_.reset();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OffersBackendFixture::TearDown();
    }

    // Returns with the sheet still open, as soon as the loading indicator is hidden. A timeout is
    // reported, but the test goes on.
    std::shared_ptr<CreateOutcome> open(const Offer &offer, const AppUser &requester)
    {
        auto out = std::make_shared<CreateOutcome>();
        // The task is kept in the fixture because the sheet outlasts this call.
        tasks_.push_back(createInto(page_, offer, requester, out));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            auto *loading = window_->find<QWidget>(QStringLiteral("discountRequestManagersLoading"));
            return loading && loading->isHidden();
        }));
        return out;
    }

    template <class T>
    T *find(const char *name) const { return window_->find<T>(QString::fromLatin1(name)); }
    AppLoadingPrimaryButton *submit() const { return find<AppLoadingPrimaryButton>("discountRequestSubmitButton"); }
    AppTextArea *reason() const { return find<AppTextArea>("discountRequestReasonField"); }
    // The row on screen: a replaced row lingers hidden until its deletion runs.
    // Typed, as a user would: the field's formatters and its change signal run.
    void type(const QString &text) const
    {
        reason()->editor()->setFocus();
        reason()->editor()->selectAll();
        QTest::keyClick(reason()->editor(), Qt::Key_Delete);
        QTest::keyClicks(reason()->editor(), text);
    }

    // Several rows may carry the same name, so the hidden ones are skipped. Null means that this
    // user is not offered.
    AppEnumPickerOptionItem *option(const QString &id) const
    {
        const QString name = QStringLiteral("discountRequestManagerOption_") + id;
        for (AppEnumPickerOptionItem *item : window_->navigator->findChildren<AppEnumPickerOptionItem *>(name)) {
            if (!item->isHidden())
                return item;
        }
        return nullptr;
    }

    QString manager;
    QWidget *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
    std::vector<QCoro::Task<void>> tasks_;
};
