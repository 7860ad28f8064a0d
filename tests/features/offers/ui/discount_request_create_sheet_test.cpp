#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace features;
using namespace features::offers;

namespace {

struct CreateOutcome {
    bool done = false;
    std::optional<DiscountRequest> request;
};

QCoro::Task<void> createInto(QWidget *context, Offer offer, auth::AppUser requester, std::shared_ptr<CreateOutcome> out)
{
    out->request = co_await showDiscountRequestCreateSheet(context, std::move(offer), std::move(requester), true);
    out->done = true;
}

QString requestsPath(const QString &company)
{
    return QStringLiteral("companies/%1/modular_tank/root/discount_requests").arg(company);
}

} // namespace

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
    void TearDown() override
    {
        window_.reset();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OffersBackendFixture::TearDown();
    }

    std::shared_ptr<CreateOutcome> open(const Offer &offer, const AppUser &requester)
    {
        auto out = std::make_shared<CreateOutcome>();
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

TEST_F(DiscountRequestCreateSheetTest, OffersTheManagersAndStoresTheTrimmedReasonForTheChosenOne)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o1"), 0x1000, 1, quoter);
    seed(firmA, offer);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));

    // The founder and the manager, never the requester; the first one by name is chosen.
    EXPECT_TRUE(option(ownerA));
    ASSERT_TRUE(option(manager));
    EXPECT_FALSE(option(quoter));
    EXPECT_FALSE(option(staff));
    EXPECT_EQ(option(manager)->title(), "Aylin Manager");
    EXPECT_EQ(option(manager)->subtitle(), "manager@a.test");
    EXPECT_TRUE(option(manager)->isSelected());
    EXPECT_FALSE(option(ownerA)->isSelected());

    // Blank or only white space: submit stays off.
    EXPECT_FALSE(submit()->isEnabled());
    type(QStringLiteral("   "));
    EXPECT_EQ(reason()->text(), "   ");
    EXPECT_FALSE(submit()->isEnabled());

    option(ownerA)->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return option(ownerA) && option(ownerA)->isSelected(); }));
    EXPECT_FALSE(option(manager)->isSelected());

    type(QStringLiteral(" ") + QString(498, QLatin1Char('r')) + QStringLiteral("  "));
    // The field takes 500 characters; trimmed, 498 remain.
    EXPECT_EQ(reason()->text().size(), 500);
    const QString body = reason()->text().trimmed();
    EXPECT_EQ(body.size(), 498);
    ASSERT_TRUE(submit()->isEnabled());
    submit()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    ASSERT_TRUE(out->request.has_value());
    EXPECT_EQ(out->request->assignedManagerUserId, ownerA);
    EXPECT_EQ(out->request->requestedByUserId, quoter);
    EXPECT_EQ(out->request->reason, body);
    EXPECT_TRUE(out->request->requestedFromExistingOfferDetail);
    const cloud::DocumentSnapshot stored =
        accounts::valueOf(store->doc(requestsPath(firmA) + QLatin1Char('/') + out->request->id).get());
    ASSERT_TRUE(stored.exists());
    EXPECT_EQ(stored.get(QStringLiteral("reason")).toString(), body);
    EXPECT_EQ(stored.get(QStringLiteral("status")).toString(), "pending");
}

TEST_F(DiscountRequestCreateSheetTest, AFailedCreateShowsTheAlertAndKeepsTheSheetOpen)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    // A revision offer may not get a request: the controller refuses it.
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o2"), 0x2000, 2, quoter, {}, true);
    seed(firmA, offer);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));
    type(QStringLiteral("Competitor offered less"));
    submit()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (out->done)
            return true;
        return currentToastText() == LabelTranslation::translate(QStringLiteral("discount_request_create_failed"));
    }));
    ASSERT_FALSE(out->done);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !submit()->isLoading() && submit()->isEnabled(); }));
    EXPECT_TRUE(reason()->isEnabled());
    EXPECT_EQ(count(requestsPath(firmA)), 0);

    find<QAbstractButton>("discountRequestCancelButton")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    EXPECT_FALSE(out->request.has_value());
}

TEST_F(DiscountRequestCreateSheetTest, WithoutAnyOtherManagerTheSheetSaysSoAndCannotSubmit)
{
    // Firm B has its founder alone; the founder is never offered to himself.
    signInAs(QStringLiteral("owner@b.test"), firmB);
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o3"), 0x3000, 3, ownerB);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmB, ownerB));
    EXPECT_TRUE(find<QLabel>("discountRequestNoManager")->isVisible());
    EXPECT_FALSE(find<QWidget>("discountRequestCreateForm")->isVisible());
    EXPECT_FALSE(submit()->isEnabled());
    submit()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
}

// Not a check: renders the create sheet for the README's screenshots. Run with
// --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
TEST_F(DiscountRequestCreateSheetTest, DISABLED_Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o1"), 0x1000, 1, quoter);
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));
        type(QStringLiteral("A competitor offered 6% less for the same tank; the customer orders every year."));
        testsupport::waitUntil([] { return false; }, 600);
        window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("discount-request-create-sheet-500x900-")
                                                           + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                           + QStringLiteral(".png")));
        find<QAbstractButton>("discountRequestCancelButton")->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
        testsupport::waitUntil([] { return false; }, 400);
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}
