/*
 * Checks the discount request widgets from the outside: the list badge, the pending banner, the
 * history cards and the reject sheet. Expected texts come from the same translation keys the
 * widgets use, so a test fails on a wrong key, order or filled-in value, not on a reworded
 * translation. The widget tests switch the app-wide language and put English back before they go
 * on. The sheet tests press buttons by object name and read the answer from the outcome that the
 * fixture's coroutine fills.
 */
#include "common/inputs/app_text_area.h"
#include "core/stores/app_settings.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "features/offers/pages/discount_request/discount_request_reject_sheet.h"
#include "features/offers/utils/format_offer_date_time.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"
#include "features/offers/widgets/discount_request_history_entry_card.h"
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"
#include "features/offers/widgets/offer_list_discount_request_badge.h"
#include "tests/features/offers/ui/discount_request_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimeZone>

namespace {

// Flattens rows to "label = value", so one list comparison covers the number of rows, their order,
// their labels and their values.
QStringList rowTexts(const QList<OfferDetailInfoRow> &rows)
{
    QStringList texts;
    for (const OfferDetailInfoRow &row : rows)
        texts << row.label + QStringLiteral(" = ") + row.value;
    return texts;
}

// Translates in the language set at the moment of the call, so call it after setLocale(), not
// before, when checking a language change.
QString t(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

} // namespace

using DiscountRequestWidgets = OffersUiFixture;

TEST_F(DiscountRequestWidgets, BadgeLabelsAndColoursFollowStatusThemeAndLanguage)
{
    struct Case {
        DiscountRequestListBadgeStatus status;
        const char *english;
    };
    for (const Case &c : {Case{DiscountRequestListBadgeStatus::pending, "discount_request_pending_badge"},
                          Case{DiscountRequestListBadgeStatus::accepted, "discount_request_accepted_badge"},
                          Case{DiscountRequestListBadgeStatus::rejected, "discount_request_rejected_badge"}}) {
        // One badge lives through both themes and both languages, so the checks below prove that
        // an existing badge follows a change, not just that a new one starts out right.
        OfferListDiscountRequestBadge badge(c.status);
        EXPECT_EQ(badge.label(), t(c.english));
        for (bool dark : {false, true}) {
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            EXPECT_EQ(badge.currentColors(), OfferListDiscountRequestBadgeStyle::colors(c.status));
        }
        AppSettings::instance().setLocale(QStringLiteral("de"));
        EXPECT_EQ(badge.accessibleName(), t(c.english));
        // Back to English, so that the next case checks its label in the same language whichever
        // case ran before it.
        AppSettings::instance().setLocale(QStringLiteral("en"));
    }
    // A narrow chip breaks its label onto a second line rather than cutting it to one.
    OfferListDiscountRequestBadge badge(DiscountRequestListBadgeStatus::pending);
    // Ten pixels above the minimum width is too narrow for the label on one line, so the height
    // must grow past the natural one. At the natural width it must not grow at all.
    EXPECT_GT(badge.heightForWidth(badge.minimumSizeHint().width() + 10), badge.sizeHint().height());
    EXPECT_EQ(badge.heightForWidth(badge.sizeHint().width()), badge.sizeHint().height());
}

TEST_F(DiscountRequestWidgets, PendingBannerShowsOnlyTheAllowedAnswersAndBlocksThemWhileBusy)
{
    struct Case {
        bool fulfill, reject, cancel;
    };
    // An answer that is not allowed has no button at all: its getter returns null rather than a
    // hidden or disabled button. With {false, false, true}, only cancelButton() is non-null.
    for (const Case &c : {Case{true, true, false}, Case{false, false, true}, Case{false, false, false}}) {
        DiscountRequestPendingBanner banner({.request = request("r1", DiscountRequestStatus::pending),
                                             .requesterName = QStringLiteral("Selin Sales"),
                                             .managerName = QStringLiteral("Mert Manager"),
                                             .canFulfill = c.fulfill,
                                             .canReject = c.reject,
                                             .canCancel = c.cancel});
        EXPECT_EQ(banner.fulfillButton() != nullptr, c.fulfill);
        EXPECT_EQ(banner.rejectButton() != nullptr, c.reject);
        EXPECT_EQ(banner.cancelButton() != nullptr, c.cancel);
    }

    // Declared before the banner because the three callbacks hold a reference to it, so it has to
    // outlive them.
    QStringList pressed;
    DiscountRequestPendingBanner banner({.request = request("r1", DiscountRequestStatus::pending),
                                         .requesterName = QStringLiteral("Selin Sales"),
                                         .managerName = QStringLiteral("Mert Manager"),
                                         .canFulfill = true,
                                         .canReject = true,
                                         .canCancel = true,
                                         .onFulfill = [&] { pressed << "fulfil"; },
                                         .onReject = [&] { pressed << "reject"; },
                                         .onCancel = [&] { pressed << "cancel"; }});
    // The banner gets a real size and is shown, so that the button height read below is one the
    // layout has set.
    banner.resize(420, banner.sizeHint().height());
    banner.show();
    QString expectedMeta = t("discount_request_pending_meta");
    expectedMeta.replace("{requester}", "Selin Sales").replace("{manager}", "Mert Manager");
    EXPECT_EQ(banner.metaText(), expectedMeta);
    // A brace left over would mean that the translation has a placeholder besides the two filled
    // in here. As the banner's text equals this string, the check covers the banner too.
    EXPECT_FALSE(expectedMeta.contains('{'));
    // The reason is shown as stored, not trimmed.
    EXPECT_EQ(banner.findChild<QLabel *>("discountRequestPendingReason")->text(), "  Long-standing customer  ");
    EXPECT_EQ(banner.fulfillButton()->text(), t("discount_request_fulfill_action"));
    EXPECT_EQ(banner.cancelButton()->height(), 44);

    banner.fulfillButton()->click();
    banner.rejectButton()->click();
    banner.cancelButton()->click();
    EXPECT_EQ(pressed, QStringList({"fulfil", "reject", "cancel"}));

    // Busy disables all three buttons, but only the fulfil button is asked for a loading state.
    // click() does nothing on a disabled button, so the list stays at the three entries from the
    // clicks above.
    banner.setBusy(true);
    EXPECT_FALSE(banner.fulfillButton()->isEnabled());
    EXPECT_FALSE(banner.rejectButton()->isEnabled());
    EXPECT_FALSE(banner.cancelButton()->isEnabled());
    EXPECT_TRUE(banner.fulfillButton()->isLoading());
    banner.fulfillButton()->click();
    banner.cancelButton()->click();
    EXPECT_EQ(pressed.size(), 3);

    banner.setBusy(false);
    EXPECT_TRUE(banner.rejectButton()->isEnabled());
    EXPECT_FALSE(banner.fulfillButton()->isLoading());

    AppSettings::instance().setLocale(QStringLiteral("de"));
    EXPECT_EQ(banner.rejectButton()->text(), t("discount_request_reject_action"));
    // Compares only the text in front of the first placeholder: section('{', 0, 0) turns "A {x} B"
    // into "A ". The names filled in after it were checked in full above.
    EXPECT_TRUE(banner.metaText().startsWith(t("discount_request_pending_meta").section('{', 0, 0)));
    AppSettings::instance().setLocale(QStringLiteral("en"));
}

TEST_F(DiscountRequestWidgets, HistoryRowsDependOnTheAnswer)
{
    // The answer is credited to completedByUserId, here u-root, and not to the assigned manager
    // u-manager. The request's reason comes last and has lost its padding.
    EXPECT_EQ(rowTexts(DiscountRequestHistoryEntryCard::rows(completed("c"), "en", nameOf)),
              QStringList({t("discount_request_history_requested_by") + " = Selin Sales",
                           t("discount_request_history_assigned_manager") + " = Mert Manager",
                           t("discount_request_history_accepted_at") + " = "
                               + formatOfferDateTime(at(3, 14, 30).toDateTime(), "en"),
                           t("discount_request_history_accepted_by") + " = Rana Root",
                           t("discount_request_history_request_reason") + " = Long-standing customer"}));
    // A rejection has six rows instead of five, with the request's reason moved up to third place
    // under another label. The "de" argument is expected to change only the date format; the
    // labels still follow the app's current language.
    EXPECT_EQ(rowTexts(DiscountRequestHistoryEntryCard::rows(rejected("r"), "de", nameOf)),
              QStringList({t("discount_request_history_requested_by") + " = Selin Sales",
                           t("discount_request_history_assigned_manager") + " = Mert Manager",
                           t("discount_request_reason_label") + " = Long-standing customer",
                           t("discount_request_history_rejected_at") + " = "
                               + formatOfferDateTime(at(4, 8, 0).toDateTime(), "de"),
                           t("discount_request_history_rejected_by") + " = Mert Manager",
                           t("discount_request_history_rejection_reason") + " = Below cost"}));

    // Missing answer details read "-": no time, a blank reason, no rejection reason.
    DiscountRequest bare = request("b", DiscountRequestStatus::rejected);
    bare.reason = QStringLiteral("   ");
    const QList<OfferDetailInfoRow> rows = DiscountRequestHistoryEntryCard::rows(bare, "en", nameOf);
    // Fatal, because the at() calls below need these rows to exist. Index 2 is the request's
    // reason, 3 the rejection time and 5 the rejection reason.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(2).value, "-");
    EXPECT_EQ(rows.at(3).value, "-");
    EXPECT_EQ(rows.at(5).value, "-");
    // In the completed layout the missing time sits at index 2 and the request's reason at index
    // 4, so the same two gaps are looked up in other places than for a rejection.
    DiscountRequest bareCompleted = request("c", DiscountRequestStatus::completed);
    bareCompleted.reason.clear();
    EXPECT_EQ(DiscountRequestHistoryEntryCard::rows(bareCompleted, "en", nameOf).at(2).value, "-");
    EXPECT_EQ(DiscountRequestHistoryEntryCard::rows(bareCompleted, "en", nameOf).at(4).value, "-");
}

TEST_F(DiscountRequestWidgets, HistorySectionNumbersCardsDownToTheOldestAndAlignsTheirLabels)
{
    // Without requests the section hides itself, so a page can add it without checking the list
    // first.
    DiscountRequestHistorySection empty({}, "en", nameOf);
    EXPECT_TRUE(empty.isHidden());
    EXPECT_TRUE(empty.cards().isEmpty());

    // A lone request gets no number, and the number label is not even created.
    DiscountRequestHistorySection single({completed("c")}, "en", nameOf);
    ASSERT_EQ(single.cards().size(), 1);
    EXPECT_TRUE(single.cards().first()->numberText().isEmpty());
    EXPECT_FALSE(single.findChild<QLabel *>("discountRequestHistoryEntryNumber"));

    DiscountRequestHistorySection three({rejected("newest"), completed("middle"), rejected("oldest")}, "en", nameOf);
    ASSERT_EQ(three.cards().size(), 3);
    QStringList numbers;
    for (DiscountRequestHistoryEntryCard *card : three.cards())
        numbers << card->numberText();
    // Fills the translated template the way a card does. The list comes newest first and the
    // number counts down from its size: of three cards, index 0 shows 3 and index 2 shows 1.
    auto numbered = [](int n) {
        return t("discount_request_history_entry_number").replace("{number}", QString::number(n));
    };
    EXPECT_EQ(numbers, QStringList({numbered(3), numbered(2), numbered(1)}));
    EXPECT_EQ(three.cards().at(0)->request().id, "newest");
    EXPECT_EQ(three.cards().at(0)->badge()->status(), DiscountRequestListBadgeStatus::rejected);
    // The completed status of a request appears as the accepted badge; the two enums name it
    // differently.
    EXPECT_EQ(three.cards().at(1)->badge()->status(), DiscountRequestListBadgeStatus::accepted);
    // The request time has its own text on the card and is not among the rows, which is why the
    // row lists above lack it.
    EXPECT_EQ(three.cards().at(0)->requestedAtText(), formatOfferDateTime(at(2, 9, 5).toDateTime(), "en"));

    // Completed cards have fewer rows but the same label column as rejected ones.
    EXPECT_GT(three.labelWidth(), 0);
    // The section gives every label one shared minimum width, so the values line up from card to
    // card. The label is printed on failure to show which row is off.
    for (DiscountRequestHistoryEntryCard *card : three.cards()) {
        for (OfferDetailInfoRowWidget *row : card->rowWidgets())
            EXPECT_EQ(row->labelWidget()->minimumWidth(), three.labelWidth()) << row->row().label.toStdString();
    }
}

TEST_F(DiscountRequestRejectSheetTest, BlankReasonIsRefusedUntilTypedThenTheTrimmedTextComesBack)
{
    // Opened from a plain page, the sheet has its scroll container; the last test below covers the
    // form without it.
    std::shared_ptr<RejectOutcome> out = open(page_);
    EXPECT_TRUE(window_->find<QWidget>(QStringLiteral("discountRequestRejectScroll")));
    EXPECT_TRUE(validation()->isHidden());

    field()->setText(QStringLiteral("   \n  "));
    press("discountRequestRejectSubmitButton");
    // Gives queued events a turn before done is read, so that a sheet closing on the blank reason
    // would be noticed here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
    EXPECT_TRUE(validation()->isVisibleTo(page_->window()));
    EXPECT_EQ(validation()->text(), t("discount_request_reject_reason_required"));

    // Any change of the text clears the message.
    field()->editor()->setFocus();
    // Typed as key presses into the editor, so the message is cleared by the same path a user's
    // typing takes.
    QTest::keyClicks(field()->editor(), QStringLiteral("x"));
    EXPECT_TRUE(validation()->isHidden());

    // The refused attempt left the sheet and its coroutine waiting, so this second submit
    // completes the same outcome object.
    field()->setText(QStringLiteral("  Margin too thin  "));
    press("discountRequestRejectSubmitButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    EXPECT_EQ(out->reason, QStringLiteral("Margin too thin"));
}

TEST_F(DiscountRequestRejectSheetTest, InputStopsAtFiveHundredCharactersAndCancelGivesNothing)
{
    std::shared_ptr<RejectOutcome> out = open(page_);
    field()->editor()->setFocus();
    // Fills the field exactly to the limit, so that one more typed character is the first that
    // must be dropped.
    field()->setText(QString(500, QLatin1Char('a')));
    QTest::keyClicks(field()->editor(), QStringLiteral("b"));
    EXPECT_EQ(field()->text().size(), 500);
    press("discountRequestRejectCancelButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    // Cancel finishes the coroutine but throws the 500 typed characters away: done is true while
    // reason stays empty.
    EXPECT_FALSE(out->reason.has_value());
}

TEST_F(DiscountRequestRejectSheetTest, InsideASheetItOpensAsADialogWithoutSheetChrome)
{
    // The builder stores its widget through this pointer, which stays valid until the test ends,
    // whenever the builder runs. As a QPointer it also turns null once the outer sheet's content
    // is destroyed.
    auto *host = new QPointer<QWidget>;
    std::unique_ptr<QPointer<QWidget>> hostOwner(host);
    (void)AppAdaptiveVyrelSheet::show(page_, [host](QWidget *) -> QWidget * {
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("outerSheet"));
        inner->setMinimumSize(200, 200);
        *host = inner;
        return inner;
    });
    // The outer sheet must be on screen first, because its content is the context from which the
    // reject sheet is opened.
    ASSERT_TRUE(testsupport::waitUntil([&] { return *host && (*host)->isVisible(); }));
    std::shared_ptr<RejectOutcome> out = open(*host);
    // The missing scroll container tells the dialog form from the sheet form seen in the first
    // sheet test.
    EXPECT_FALSE(window_->find<QWidget>(QStringLiteral("discountRequestRejectScroll")));
    field()->setText(QStringLiteral("No"));
    press("discountRequestRejectSubmitButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    EXPECT_EQ(out->reason, QStringLiteral("No"));
    // Submitting must close only the inner dialog; a null pointer here would mean the outer
    // content went with it.
    EXPECT_TRUE(*host);
}
