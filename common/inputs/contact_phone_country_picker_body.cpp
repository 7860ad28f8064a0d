/*
 * Filters and orders the countries, shows them as rows and reports the one picked. Each change of
 * the search text goes through rebuildList, which asks filteredCountries for the matching codes
 * and replaces the rows with one per code. A tap on a row ends in choose, which calls the callback
 * and then pops the route that holds the widget, while the cancel button pops the route without
 * calling it. The choice thus travels through the callback alone and never as the route's result.
 */
#include "common/common_namespace.h"
#include "common/inputs/contact_phone_country_picker_body.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/lists/list_search_field.h"
#include "common/utils/contact_phone_constants.h"
#include "common/utils/contact_phone_country_order.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_item_group.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

// Compatibility decomposition splits an accented letter into its base letter and combining marks,
// so dropping the marks leaves the base: "Türkiye" becomes "turkiye". A letter that has no
// decomposition, such as "ø", stays and only changes its case.
QString ContactPhoneCountryPickerBody::searchFolded(const QString &text)
{
    // "Turk" finds "Türkiye" and "Osterreich" finds "Österreich": letters are compared without
    // their accents, and the Turkish dotless and dotted i as plain i.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x0131))
            folded += QLatin1Char('i');
        else
            folded += c.toLower();
    }
    return folded;
}

// A blank query keeps the locale's order as it comes. The query is folded once and the names are
// folded the same way before they are compared, since an unfolded name would miss a folded query.
QStringList ContactPhoneCountryPickerBody::filteredCountries(const QString &query,
                                                             const QString &interfaceLocale)
{
    const QStringList ordered = ContactPhoneCountryOrder::orderedCountriesForLocale(interfaceLocale);
    const QString q = searchFolded(query.trimmed());
    if (q.isEmpty())
        return ordered;
    QStringList kept;
    for (const QString &country : ordered) {
        const QString dial = ContactPhoneConstants::dialCode(country);
        const QString translated =
            searchFolded(LabelTranslation::translate(ContactPhoneConstants::countryNameKey(country)));
        // A query of "+90" is not contained in the bare "90" but matches the text with the plus,
        // while "90" matches both. Any part of a text is enough, so "9" finds each country whose
        // calling code has a 9 in it.
        if (country.toLower().contains(q) || translated.contains(q)
            || searchFolded(ContactPhoneCountryOrder::englishCountryName(country)).contains(q)
            || dial.contains(q) || QString(QLatin1Char('+') + dial).contains(q))
            kept << country;
    }
    // QString's operator compares code units and ignores the locale, so the matches come in the
    // same order in each interface language.
    std::sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) {
        return ContactPhoneCountryOrder::englishCountryName(a)
               < ContactPhoneCountryOrder::englishCountryName(b);
    });
    return kept;
}

ContactPhoneCountryPickerBody::ContactPhoneCountryPickerBody(
    const QString &selectedCountry, std::function<void(const QString &)> onChosen,
    QWidget *parent)
    : QWidget(parent)
    , selected_(selectedCountry)
    , onChosen_(std::move(onChosen))
    , search_(nullptr)
    , group_(new VyrelItemGroup)
    , empty_(new QLabel)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(
        LabelTranslation::translate(QStringLiteral("contact_phone_country_picker_title")));
    title->setFont(theme.typography.step(4).withWeight(600).font());
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, theme.colors.foreground);
    title->setPalette(titlePalette);
    column->addWidget(title);
    column->addSpacing(12);

    ListSearchField::Options searchOptions;
    searchOptions.hintKey = QStringLiteral("contact_phone_country_search_hint");
    searchOptions.onChanged = [this](const QString &text) {
        searchText_ = text;
        rebuildList();
    };
    searchOptions.onCleared = [this] {
        searchText_.clear();
        rebuildList();
    };
    search_ = new ListSearchField(searchOptions);
    column->addWidget(search_);
    column->addSpacing(12);

    column->addWidget(group_);
    empty_->setText(LabelTranslation::translate(QStringLiteral("contact_phone_country_empty")));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    empty_->setFont(theme.typography.step(4).font());
    QPalette emptyPalette = empty_->palette();
    emptyPalette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
    empty_->setPalette(emptyPalette);
    column->addWidget(empty_);
    column->addSpacing(12);

    auto *cancel = new AppSecondaryButton(
        [this] { AppNavigator::popRouteOf(this, QVariant()); },
        LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt, false, true, 44);
    column->addWidget(cancel);
    // The search text is still empty, so the first fill shows the full list. It has to follow the
    // addWidget calls above: making a widget without a parent visible would open it as a window of
    // its own.
    rebuildList();
}

void ContactPhoneCountryPickerBody::rebuildList()
{
    shown_ = filteredCountries(searchText_, LabelTranslation::currentLanguage());
    group_->clearRows();
    for (const QString &country : std::as_const(shown_)) {
        // The row keeps its own copy of the code, because shown_ is replaced by the next search.
        auto *row = new AppEnumPickerOptionItem(
            LabelTranslation::translate(ContactPhoneConstants::countryNameKey(country)),
            QLatin1Char('+') + ContactPhoneConstants::dialCode(country), country == selected_,
            [this, country] { choose(country); });
        row->setObjectName(QStringLiteral("country_") + country);
        group_->addRow(row);
    }
    // Exactly one of the two is visible, so an empty card never stands above the message.
    group_->setVisible(!shown_.isEmpty());
    empty_->setVisible(shown_.isEmpty());
}

void ContactPhoneCountryPickerBody::choose(const QString &country)
{
    // The callback runs before the pop, so the caller knows the new country by the time the picker
    // closes.
    if (onChosen_)
        onChosen_(country);
    AppNavigator::popRouteOf(this, QVariant());
}

} // namespace common
