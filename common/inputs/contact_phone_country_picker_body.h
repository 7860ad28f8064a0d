#pragma once

#include "common/common_namespace.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {

class ListSearchField;
class VyrelItemGroup;

// The searchable list of the 34 countries of the contact-phone field: the interface locale's
// preferred country first, the rest by English name. A search matches the code, the shown name,
// the English name or the calling code (with or without "+"), and sorts the matches by English
// name.
class ContactPhoneCountryPickerBody : public QWidget {
    Q_OBJECT

public:
    ContactPhoneCountryPickerBody(const QString &selectedCountry,
                                  std::function<void(const QString &)> onChosen,
                                  QWidget *parent = nullptr);

    // The text as searches compare it: lower case, without accents.
    static QString searchFolded(const QString &text);
    static QStringList filteredCountries(const QString &query, const QString &interfaceLocale);

    ListSearchField *searchField() const { return search_; }
    QStringList shownCountries() const { return shown_; }
    // Picks a country as a tap on its row does.
    void choose(const QString &country);

private:
    void rebuildList();

    QString selected_;
    std::function<void(const QString &)> onChosen_;
    QString searchText_;
    QStringList shown_;
    ListSearchField *search_;
    VyrelItemGroup *group_;
    QLabel *empty_;
};

} // namespace common
