/*
 * Checks the short texts on offer list cards, then the rows and section cards that show an offer's
 * details. The text tests call the formatters directly, while the widget tests place real cards in
 * a window, where visibility, widths and colours can be read. Phone rows are followed from the raw
 * text through the parsed number to the link handed to a launcher that only records it. That
 * launcher sits in a shared channel registry and has to be withdrawn when the test ends.
 */
#include "core/utils/firm_time.h"
#include "common/services/contact_phone_dial_service.h"
#include "engine/channel_registry.h"
#include "features/offers/utils/format_offer_date_time.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_margin_display.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "features/offers/widgets/offer_detail_section_title.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"
#include "tests/features/offers/ui/offers_ui_fixture.h"
#include "ui/theme/app_ui_color_constants.h"

#include <QClipboard>
#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Accepts only tel links, and only while handlesTel is true. launch opens nothing: it keeps the
// link and reports success, so a test can count the calls.
class RecordingLauncher : public plugins::UrlLauncherChannel {
public:
    bool canLaunch(const QUrl &url) const override { return handlesTel && url.scheme() == "tel"; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
    bool handlesTel = true;
    QList<QUrl> launched;
};

QColor valueInk(const OfferDetailInfoRowWidget *row)
{
    // Reads the palette, so a colour applied to the label in another way would not be noticed
    // here.
    return row->valueWidget()->palette().color(QPalette::WindowText);
}

} // namespace

TEST(OfferListTexts, MetadataLineDateFollowsTheLanguage)
{
    Offer o;
    o.offerNumber = QStringLiteral("2025-0042");
    // The time is fixed at the firm's own offset, so the expected day and hour do not depend on
    // the time zone of the machine.
    o.date = QDateTime(QDate(2025, 7, 3), QTime(9, 5), QTimeZone(int(core::FirmTime::kOffsetSeconds)));
    // English puts the month first with slashes; German and Turkish put the day first with dots. 3
    // July shows the difference, as swapping the two gives another date.
    EXPECT_EQ(OfferVyrelListCardDisplay::metadataLine(o, "en"), "07/03/2025 · #2025-0042");
    EXPECT_EQ(OfferVyrelListCardDisplay::metadataLine(o, "de"), "03.07.2025 · #2025-0042");
    EXPECT_EQ(OfferVyrelListCardDisplay::metadataLine(o, "tr"), "03.07.2025 · #2025-0042");
    EXPECT_EQ(formatOfferDateTime(o.date, "en"), "07/03/2025 09:05");
    EXPECT_EQ(formatOfferDateTime(o.date, "de"), "03.07.2025 09:05");
}

TEST(OfferListTexts, DiscountAndMarginChipsPreferThePercentage)
{
    struct Case {
        // Each case uses the same numbers for the discount and the margin, so the two chips should
        // differ only in their sign.
        double percent;
        double amount;
        QString language;
        // No value means there is no chip at all, as when both percentage and amount are 0.
        std::optional<QString> discount;
        std::optional<QString> margin;
    };
    // With 10 percent and 500 the chip shows only the percentage. An amount is rounded to whole
    // units: 1234.6 becomes 1.235 with German grouping.
    const QList<Case> cases = {
        {0, 0, "en", std::nullopt, std::nullopt},
        {10, 500, "en", "-10%", "+10%"},
        {12.5, 0, "tr", "-%12,50", "+%12,50"},
        {7, 0, "de", "-7 %", "+7 %"},
        {0, 1234.6, "de", "-1.235 EUR", "+1.235 EUR"},
    };
    for (const Case &c : cases) {
        Offer o;
        o.currency = QStringLiteral("EUR");
        o.discountPercent = c.percent;
        o.discountAmountInclVat = c.amount;
        o.additionalMarginPercent = c.percent;
        o.additionalAmountInclVat = c.amount;
        EXPECT_EQ(OfferDiscountDisplay::chipLabel(o, c.language), c.discount) << c.percent << " " << c.amount;
        EXPECT_EQ(OfferMarginDisplay::chipLabel(o, c.language), c.margin) << c.percent << " " << c.amount;
    }
}

TEST_F(OffersUiFixture, ContactPhoneRowsDialOnlyParsableNumbers)
{
    // The test keeps its own hold on the launcher, to read what was launched and to switch
    // handlesTel off later.
    auto launcher = std::make_shared<RecordingLauncher>();
    engine::ChannelRegistry::instance().serve<plugins::UrlLauncherChannel>(plugins::channels::kUrlLauncher, launcher);

    // Spaces only become "-" and leave nothing to dial.
    const OfferDetailInfoRow blank = OfferDetailInfoRow::contactPhone("Phone", "   ");
    EXPECT_EQ(blank.value, "-");
    EXPECT_FALSE(blank.dialNumber);
    // Text that is not a phone number is still shown, trimmed, but the row cannot be dialled.
    const OfferDetailInfoRow garbled = OfferDetailInfoRow::contactPhone("Phone", "  12ab  ");
    EXPECT_EQ(garbled.value, "12ab");
    // The number to dial stays compact, while the displayed value is grouped with a space after
    // the country code.
    const OfferDetailInfoRow valid = OfferDetailInfoRow::contactPhone("Phone", " +905321234567 ");
    EXPECT_EQ(valid.dialNumber, "+905321234567");
    EXPECT_TRUE(valid.value.startsWith("+90 "));

    // A selectable row with a number is a dial row, not selectable text.
    OfferDetailInfoRow both = valid;
    // Both properties are set on purpose: dialling must win, or a click would start a text
    // selection instead of a call.
    both.selectable = true;
    auto *card = new OfferDetailSectionCard("offer_detail_section_customer", {blank, garbled, both});
    NavigatorWindow window(card, QSize(600, 400));
    const QList<OfferDetailInfoRowWidget *> rows = card->rowWidgets();
    ASSERT_EQ(rows.size(), 3);
    const QColor normal = VyrelThemeScope::current().colors.foreground;
    const QColor accent = AppUiColorConstants::accentInk(VyrelThemeScope::isDark());
    for (int i : {0, 1}) {
        EXPECT_FALSE(rows[i]->canDial()) << i;
        EXPECT_EQ(valueInk(rows[i]), normal) << i;
    }
    EXPECT_TRUE(rows[2]->canDial());
    EXPECT_FALSE(rows[2]->isValueSelectable());
    EXPECT_EQ(valueInk(rows[2]), accent);

    // The click on the blank row must do nothing; the single launch counted below belongs to the
    // valid number.
    QTest::mouseClick(rows[0]->valueWidget(), Qt::LeftButton);
    QTest::mouseClick(rows[2]->valueWidget(), Qt::LeftButton);
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched.first().toString(), "tel:+905321234567");

    // No handler for the link: the row says so.
    launcher->handlesTel = false;
    // Called directly, as the click path is already covered; this step is about the message when
    // tel links are not handled.
    rows[2]->dial();
    EXPECT_EQ(currentToastText(), "The call could not be started.");
    // The registry outlives the test, so the launcher is taken out to keep later tests from
    // reaching it.
    engine::ChannelRegistry::instance().withdraw(plugins::channels::kUrlLauncher);
}

TEST_F(OffersUiFixture, SelectableRowsCopyTheirWholeValue)
{
    // The row is selectable and has no number to dial, so it keeps its text selection, unlike the
    // phone row above.
    const OfferDetailInfoRow number{"Offer number", "2025-0042", false, true, std::nullopt};
    auto *card = new OfferDetailSectionCard("offer_detail_section_tank", {number});
    NavigatorWindow window(card, QSize(600, 400));
    OfferDetailInfoRowWidget *row = card->rowWidgets().value(0);
    // value(0) gives null when the card built no row, so this must hold before the row is used.
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isValueSelectable());
    EXPECT_EQ(row->valueWidget()->contextMenuPolicy(), Qt::CustomContextMenu);
    // Copies the whole value without any selection having been made, and confirms it with a toast.
    row->copyValue();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2025-0042");
    EXPECT_EQ(currentToastText(), LabelTranslation::translate("error_dialog_copied"));
}

TEST_F(OffersUiFixture, SectionCardsShareALabelColumnAndDrawLinesOnlyBetweenRows)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *single = new OfferDetailSectionCard("offer_detail_section_tank", {{"Date", "03.07.2025"}});
    auto *pair = new OfferDetailSectionCard("offer_detail_section_customer",
                                            {{"Customer", "Demir Yapı"}, {"Contact person name", "Ada"}});
    // A card without rows must take no room: it is hidden, has height 0 and never builds its
    // title.
    auto *none = new OfferDetailSectionCard("offer_detail_section_tank", {});
    layout->addWidget(single);
    layout->addWidget(pair);
    layout->addWidget(none);
    NavigatorWindow window(column, QSize(600, 500));

    // Lines stand only between rows, so one row has none and two rows have one.
    EXPECT_EQ(single->dividerCount(), 0);
    EXPECT_EQ(pair->dividerCount(), 1);
    EXPECT_FALSE(none->isVisible());
    EXPECT_EQ(none->height(), 0);
    EXPECT_FALSE(none->findChild<OfferDetailSectionTitle *>());

    // The label column follows the longest label in the card, so "Date" needs less room than
    // "Contact person name".
    EXPECT_LT(single->labelWidth(), pair->labelWidth());
    // Every row takes the width of the card's column, which keeps the values aligned.
    for (OfferDetailInfoRowWidget *row : pair->rowWidgets())
        EXPECT_EQ(row->labelWidget()->width(), pair->labelWidth());
    // Empty labels have no text to measure, so 8 is what the column has besides its text.
    EXPECT_EQ(OfferDetailSectionCard::resolveLabelWidth(nullptr, {"", ""}), 8);
    // The empty label adds nothing, so the longer one alone gives the width of the pair's card.
    EXPECT_EQ(OfferDetailSectionCard::resolveLabelWidth(nullptr, {"Contact person name", ""}), pair->labelWidth());

    LabelTranslation::setCurrentLanguage("tr");
    OfferDetailSectionTitle title("offer_detail_section_tank");
    // The capitals carry the dotted İ of Turkish, where upper-casing without regard to language
    // would turn i into a plain I.
    EXPECT_EQ(title.text(), QString::fromUtf8("TANK BİLGİLERİ"));
}
