// The record access sheet on the real back end: the tenant's users come from the user repository
// and Save goes through the access service to the stored offer.

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/pages/record_access/record_access_controller.h"
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/offers/pages/record_access/record_access_revoke_button.h"
#include "features/offers/pages/record_access/record_access_sheet.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/offers/pages/record_access/record_access_user_picker_body.h"
#include "features/offers/pages/record_access/record_access_user_row.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QLabel>

using namespace features;
using namespace features::offers;

namespace offers {
namespace {

using testsupport::waitUntil;

TEST(RecordAccessControllerTest, GrantsOnlyEligibleUsersOnceAndRevokesTheFirstOccurrence)
{
    const QList<AppUser> users = {
        AppUser(QStringLiteral("maker"), QStringLiteral("Maker"), QStringLiteral("maker@x.test")).withCreateQuotes(true),
        AppUser(QStringLiteral("seller"), QStringLiteral("Seller"), QStringLiteral("seller@x.test")).withCreateQuotes(true),
        AppUser(QStringLiteral("boss"), QStringLiteral("Boss"), QStringLiteral("boss@x.test")).withIsManager(true),
        AppUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QStringLiteral("clerk@x.test")),
    };
    RecordAccessController controller(users, RecordAccessTarget::offer, QStringLiteral("maker"),
                                      {QStringLiteral("ghost"), QStringLiteral("x"), QStringLiteral("ghost")});
    for (const char *refused : {"", "  ", "maker", "boss", "clerk", "nobody", "ghost"})
        controller.grantUser(QString::fromLatin1(refused));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"ghost", "x", "ghost"}));
    EXPECT_EQ(controller.creatorUser()->id(), QStringLiteral("maker"));
    controller.grantUser(QStringLiteral(" seller "));
    controller.grantUser(QStringLiteral("seller"));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"ghost", "x", "ghost", "seller"}));
    EXPECT_TRUE(controller.eligibleUsers().isEmpty());
    ASSERT_EQ(controller.grantedUsers().size(), 1);
    controller.revokeUser(QStringLiteral("ghost"));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"x", "ghost", "seller"}));
}

// Firm A's quoter made the offer "quote" and listed the first seller and an id that belongs to
// nobody in the firm. The second seller is the only one who may still be added.
class RecordAccessSheetTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        seller1 = addStaff(firmA, QStringLiteral("deniz@a.test"), {{"createQuotes", true}});
        seller2 = addStaff(firmA, QStringLiteral("ece@a.test"), {{"createQuotes", true}});
        rename(quoter, QStringLiteral("Selin Kara"));
        rename(seller1, QStringLiteral("Deniz Aksoy"));
        rename(seller2, QStringLiteral("Ece Tan"));
        seed(firmA, offer(QStringLiteral("quote"), 0x1000, 1, quoter, {seller1, kGhost}));
        succeed(controller().signIn(QStringLiteral("quoter@a.test"), QString::fromLatin1(kPassword)));
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("detail")));
    }
    void TearDown() override
    {
        window_.reset();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OffersBackendFixture::TearDown();
    }

    void rename(const QString &uid, const QString &name)
    {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, uid)).update(cloud::MapValue{{QStringLiteral("name"), name}}));
    }

    RecordAccessSheetConfig config(std::optional<QStringList> visible = std::nullopt, std::optional<QString> creator = std::nullopt)
    {
        RecordAccessSheetConfig c;
        c.target = RecordAccessTarget::offer;
        c.recordId = QStringLiteral("quote");
        c.creatorUserId = creator ? creator : std::optional<QString>(quoter);
        c.visibleToUserIds = visible ? *visible : QStringList{seller1, kGhost};
        c.onSaved = [this](const QStringList &stored) { saved << stored; };
        return c;
    }

    // Opens the sheet and waits until the users are loaded.
    RecordAccessSheet *open(RecordAccessSheetConfig c)
    {
        closed_ = showRecordAccessSheet(std::move(c), window_->find<QLabel>());
        RecordAccessSheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = window_->find<RecordAccessSheet>();
            return sheet && !sheet->session()->isLoading();
        }));
        return sheet;
    }

    QStringList storedList()
    {
        const cloud::Value value = valueOf(store->doc(offerPath(firmA, QStringLiteral("quote"))).get()).get(QStringLiteral("visibleToUserIds"));
        QStringList ids;
        for (const cloud::Value &id : value.toArray())
            ids << id.toString();
        return ids;
    }

    static QStringList shownRows(RecordAccessSheet *sheet)
    {
        QStringList rows;
        for (RecordAccessUserRow *row : sheet->manageBody()->rows())
            rows << row->name() + QStringLiteral(" / ") + row->roleLabel() + (row->revokeButton() ? QStringLiteral(" [x]") : QString());
        return rows;
    }

    // The confirmation dialog's button named `name`, once it is on screen.
    QAbstractButton *dialogButton(const QString &name)
    {
        QAbstractButton *button = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            button = window_->find<QAbstractButton>(name);
            return button && button->isVisible();
        }));
        return button;
    }

    static inline const QString kGhost = QStringLiteral("left-the-firm");
    QString seller1, seller2;
    QList<QStringList> saved;
    QFuture<void> closed_;
    std::unique_ptr<NavigatorWindow> window_;
};

TEST_F(RecordAccessSheetTest, AnUnknownGrantIsHiddenKeptAndSavedBackWithTheAddedUser)
{
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shownRows(sheet), (QStringList{"Selin Kara / Creator", "Deniz Aksoy / Has access [x]"}));
    EXPECT_FALSE(sheet->manageBody()->showsEmptyText());
    ASSERT_TRUE(sheet->manageBody()->addButton()->isEnabled());

    sheet->manageBody()->addButton()->click();
    EXPECT_EQ(sheet->session()->mode(), RecordAccessSheetMode::pickUser);
    EXPECT_TRUE(sheet->pickerBody()->isVisible());
    const QList<AppEnumPickerOptionItem *> items = sheet->pickerBody()->items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("Ece Tan"));
    EXPECT_EQ(items.first()->subtitle(), QStringLiteral("ece@a.test"));
    items.first()->click();

    EXPECT_EQ(sheet->session()->mode(), RecordAccessSheetMode::manage);
    EXPECT_EQ(shownRows(sheet), (QStringList{"Selin Kara / Creator", "Deniz Aksoy / Has access [x]", "Ece Tan / Has access [x]"}));
    // Everyone who could be added has been.
    EXPECT_FALSE(sheet->manageBody()->addButton()->isEnabled());

    sheet->manageBody()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost, seller2}));
    EXPECT_EQ(saved, (QList<QStringList>{{seller1, kGhost, seller2}}));
    EXPECT_EQ(currentToastText(), QStringLiteral("Access list saved."));
}

TEST_F(RecordAccessSheetTest, TheCreatorIsShownAloneAndTheEmptyTextOnlyWhenNobodyCanBeShown)
{
    struct Case {
        const char *what;
        std::optional<QString> creator;
        QStringList visible;
        QStringList rows;
        bool emptyText;
    };
    const Case cases[] = {
        {"creator, empty list", quoter, {}, {"Selin Kara / Creator"}, false},
        {"unknown creator, only an unknown grant", QStringLiteral("gone"), {kGhost}, {}, true},
        {"no creator, a known grant", QString(), {seller2}, {"Ece Tan / Has access [x]"}, false},
    };
    for (const Case &c : cases) {
        RecordAccessSheet *sheet = open(config(c.visible, c.creator));
        ASSERT_TRUE(sheet) << c.what;
        EXPECT_EQ(shownRows(sheet), c.rows) << c.what;
        EXPECT_EQ(sheet->manageBody()->showsEmptyText(), c.emptyText) << c.what;
        sheet->manageBody()->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return closed_.isFinished() && !window_->find<RecordAccessSheet>(); })) << c.what;
    }
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, SaveWhileLoadingDoesNothingAndTwoQuickSavesStoreOnce)
{
    RecordAccessSheetSession *self = nullptr;
    std::optional<bool> secondRefused;
    RecordAccessSheetConfig c = config();
    c.onSaved = [&](const QStringList &stored) {
        saved << stored;
        // A second press while the first save is still running.
        if (self->isSaving())
            secondRefused = !valueOf(self->save()).has_value();
    };
    RecordAccessSheetSession session(c);
    self = &session;
    // Not loaded yet: nothing is stored.
    EXPECT_FALSE(valueOf(session.save()).has_value());
    EXPECT_FALSE(session.isSaving());
    session.ensureLoaded();
    session.ensureLoaded();
    ASSERT_TRUE(waitUntil([&] { return !session.isLoading(); }));
    session.grantUser(seller2);
    EXPECT_EQ(valueOf(session.save()), (QStringList{seller1, kGhost, seller2}));
    EXPECT_EQ(secondRefused, std::optional<bool>(true));
    EXPECT_FALSE(session.isSaving());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost, seller2}));

    // Two presses on the sheet's Save: the list is stored once, even when the write is done
    // before the second press arrives.
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    AppLoadingPrimaryButton *save = sheet->manageBody()->saveButton();
    save->click();
    save->click();
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    EXPECT_EQ(saved.size(), 2);
}

TEST_F(RecordAccessSheetTest, RevokingAsksFirstAndOnlyChangesTheWorkingList)
{
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    RecordAccessRevokeButton *revoke = sheet->manageBody()->rows().at(1)->revokeButton();
    ASSERT_TRUE(revoke);
    EXPECT_EQ(revoke->accessibleName(), QStringLiteral("Revoke Access"));

    // Dismissed: the user stays.
    revoke->click();
    dialogButton(QStringLiteral("cancelButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return !window_->find<QAbstractButton>(QStringLiteral("confirmButton")); }));
    EXPECT_EQ(sheet->session()->controller()->grantedIds(), (QStringList{seller1, kGhost}));

    // Confirmed, with Enter on the focused control: the row goes, the unknown id stays.
    revoke = sheet->manageBody()->rows().at(1)->revokeButton();
    revoke->setFocus();
    QTest::keyClick(revoke, Qt::Key_Return);
    QLabel *message = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (message = window_->find<QLabel>(QStringLiteral("confirmMessage"))) != nullptr; }));
    EXPECT_EQ(message->text(), QStringLiteral("Remove access for Deniz Aksoy?"));
    dialogButton(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->session()->controller()->grantedIds() == QStringList{kGhost}; }));
    EXPECT_EQ(shownRows(sheet), QStringList{"Selin Kara / Creator"});

    // Cancelling the sheet drops the change.
    ASSERT_TRUE(waitUntil([&] { return !window_->find<QAbstractButton>(QStringLiteral("confirmButton")); }));
    sheet->manageBody()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost}));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, AFailedSaveKeepsTheSheetOpenWithTheChanges)
{
    RecordAccessSheetConfig missing = config();
    missing.recordId = QStringLiteral("no-such-offer");
    RecordAccessSheet *sheet = open(missing);
    ASSERT_TRUE(sheet);
    sheet->session()->grantUser(seller2);
    sheet->manageBody()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->session()->isSaving(); }));
    EXPECT_EQ(currentToastText(), QStringLiteral("The access list could not be saved. Please try again."));
    EXPECT_FALSE(closed_.isFinished());
    EXPECT_EQ(sheet->session()->controller()->grantedIds(), (QStringList{seller1, kGhost, seller2}));
    EXPECT_TRUE(sheet->manageBody()->saveButton()->isEnabled());
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, AFailedLoadStaysLoadingAndReachesTheErrorHandler)
{
    std::exception_ptr reported;
    DetachedTask::setUncaughtErrorSink([&](std::exception_ptr error) { reported = error; });
    succeed(controller().signOut());
    RecordAccessSheetSession session(config());
    session.ensureLoaded();
    const bool arrived = waitUntil([&] { return reported != nullptr; });
    DetachedTask::setUncaughtErrorSink(nullptr);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(session.isLoading());
    EXPECT_EQ(session.controller(), nullptr);
    EXPECT_FALSE(valueOf(session.save()).has_value());
    EXPECT_TRUE(saved.isEmpty());
}

// Not a check: renders the sheet for the README. Run with --gtest_also_run_disabled_tests and
// KORVALINE_SCREENSHOT_DIR set.
TEST_F(RecordAccessSheetTest, DISABLED_Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    auto settle = [] { waitUntil([] { return false; }, 600); };
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (QSize size : {QSize(1280, 720), QSize(500, 800)}) {
            const QString suffix = QStringLiteral("-%1x%2-").arg(size.width()).arg(size.height()) + theme;
            window_ = std::make_unique<NavigatorWindow>(new QLabel, size);
            RecordAccessSheet *sheet = open(config());
            ASSERT_TRUE(sheet);
            settle();
            window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("record-access-sheet") + suffix + QStringLiteral(".png")));
            sheet->manageBody()->addButton()->click();
            settle();
            window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("record-access-picker") + suffix + QStringLiteral(".png")));
            sheet->pickerBody()->cancelButton()->click();
            sheet->manageBody()->cancelButton()->click();
            ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
        }
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace
} // namespace offers
