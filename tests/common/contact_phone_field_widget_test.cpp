/*
 * Drives the phone field and its country picker through real widgets, with key presses, clipboard
 * and mouse clicks. The first test calls the picker's filter directly; the others place a field in
 * a window, whose navigator then holds the opened picker. The field only reports a new country,
 * and the fixture hands it back, so text and calling code follow after that round trip.
 */
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/contact_phone_country_picker_body.h"
#include "common/inputs/contact_phone_field.h"
#include "common/lists/list_search_field.h"
#include "core/localization/label_translation.h"
#include "tests/common/widget_test_support.h"

#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(ContactPhoneCountryPicker, FiltersByCodeNameAndCallingCode)
{
    LabelTranslation::setCurrentLanguage("tr");
    // "+4" keeps every country whose calling code starts with 4, sorted by English name.
    EXPECT_EQ(ContactPhoneCountryPickerBody::filteredCountries("+4", "tr"),
              QStringList({"AT", "CZ", "DK", "DE", "NO", "PL", "RO", "SK", "SE", "CH", "GB"}));
    // "tr": Türkiye by its code, and every name with "tr" in it; no longer first.
    const QStringList tr = ContactPhoneCountryPickerBody::filteredCountries(" TR ", "tr");
    // The query is trimmed and its case ignored. Austria is found through its English name, which
    // holds "tr"; the Turkish "Avusturya" does not.
    EXPECT_TRUE(tr.contains("TR"));
    EXPECT_TRUE(tr.contains("AT"));
    EXPECT_NE(tr.first(), "TR");
    EXPECT_TRUE(ContactPhoneCountryPickerBody::filteredCountries("zzz", "tr").isEmpty());
    // An empty query keeps the preferred order, with the language's own country first.
    EXPECT_EQ(ContactPhoneCountryPickerBody::filteredCountries("", "tr").first(), "TR");
}

// The callback captures this fixture, so it must not be copied or moved, and it uses field, so it
// must not run before the constructor has set that pointer.
struct PhoneFieldFixture {
    PhoneFieldFixture()
    {
        page = new QWidget;
        ContactPhoneField::Options options;
        options.label = "Phone";
        options.country = "TR";
        options.onCountryChanged = [this](const QString &country) {
            reported << country;
            field->setCountry(country); // the caller takes the change
        };
        field = new ContactPhoneField(options, page);
        page->setLayout(new QVBoxLayout);
        page->layout()->addWidget(field);
        window = std::make_unique<NavigatorWindow>(page);
    }
    QWidget *page;
    ContactPhoneField *field;
    QStringList reported;
    // Declared last and so destroyed first, while the list that the callback writes to still
    // exists.
    std::unique_ptr<NavigatorWindow> window;
};

TEST(ContactPhoneField, GroupsWhileTypingAndSwitchesCountryOnAPastedNumber)
{
    LabelTranslation::setCurrentLanguage("en");
    PhoneFieldFixture f;
    QLineEdit *editor = f.field->input()->editor();
    editor->setFocus();
    // The leading 0 is the national prefix and is dropped, and the other ten digits are grouped
    // the Turkish way.
    QTest::keyClicks(editor, "05321234567");
    EXPECT_EQ(f.field->text(), "532 123 45 67");
    EXPECT_EQ(f.field->countrySelector()->text(), "+90");

    editor->selectAll();
    QApplication::clipboard()->setText("+49 30 12345678");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.reported, QStringList{"DE"});
    EXPECT_EQ(f.field->text(), "30 12345678");
    EXPECT_EQ(f.field->countrySelector()->text(), "+49");
}

TEST(ContactPhoneField, ChoosingAnotherCountryReformatsTheNumberAndTheSameOneChangesNothing)
{
    LabelTranslation::setCurrentLanguage("en");
    PhoneFieldFixture f;
    // Set while the country is still Turkey; the 0 goes away once Germany is chosen at the end.
    f.field->setText("030 12345678");

    QTest::mouseClick(f.field->countrySelector(), Qt::LeftButton);
    ContactPhoneCountryPickerBody *body = nullptr;
    // The picker does not have to be there right after the click. The assertion also ends the test
    // before a null body could be used.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        body = f.window->navigator->findChild<ContactPhoneCountryPickerBody *>();
        return body && body->isVisible();
    }));
    // Search by calling code, then take Türkiye again: nothing happens.
    QTest::keyClicks(body->searchField()->editor(), "+90");
    EXPECT_EQ(body->shownCountries(), QStringList{"TR"});
    auto *row = body->findChild<AppEnumPickerOptionItem *>("country_TR");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isSelected());
    QTest::mouseClick(row, Qt::LeftButton);
    // Waits until the first picker is gone, or the next search could find the old one again.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !f.window->navigator->findChild<ContactPhoneCountryPickerBody *>(); }));
    EXPECT_TRUE(f.reported.isEmpty());

    QTest::mouseClick(f.field->countrySelector(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        body = f.window->navigator->findChild<ContactPhoneCountryPickerBody *>();
        return body && body->isVisible();
    }));
    body->findChild<AppEnumPickerOptionItem *>("country_DE")->click();
    // The choice may be reported after the click has returned, so the test waits for it before
    // reading the text.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.reported == QStringList{"DE"}; }));
    EXPECT_EQ(f.field->text(), "30 12345678");
}

} // namespace
