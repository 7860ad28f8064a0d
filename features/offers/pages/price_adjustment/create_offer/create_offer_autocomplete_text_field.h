#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_suggestion_list.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_text_field.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace features::offers {



// A create-offer field that offers earlier values while it has the focus: a floating list under
// the field with the options that contain what was typed (folded, at most eight). Choosing one
// puts it into the field, runs the on-selected action and leaves the field. Without options it
// is a plain field.
class CreateOfferAutocompleteTextField : public QWidget {
    Q_OBJECT

public:
    CreateOfferAutocompleteTextField(CreateOfferTextField::Options options, QStringList suggestionOptions = {},
                                     std::function<void(const QString &)> onSelected = {},
                                     QWidget *parent = nullptr);
    ~CreateOfferAutocompleteTextField() override;

    CreateOfferTextField *input() const { return input_; }
    AppLabeledTextField *field() const { return input_->field(); }
    QString text() const { return input_->text(); }
    void setText(const QString &text) { input_->setText(text); }

    const QStringList &options() const { return options_; }
    void setOptions(const QStringList &options);

    // What the floating list shows now; empty while it is not shown.
    QStringList shownSuggestions() const;
    CreateOfferSuggestionList *suggestionList() const { return list_; }
    // Chooses `suggestion` as a press on its row would.
    void choose(const QString &suggestion);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();
    void scheduleUpdate();
    void applyPending();
    void hideList();
    void placeList();
    void watchScrollAncestors();

    CreateOfferTextField *input_;
    QStringList options_;
    std::function<void(const QString &)> onSelected_;
    QPointer<CreateOfferSuggestionList> list_;
    QStringList pending_;
    bool updateScheduled_ = false;
    bool applyingChoice_ = false;
    bool watchingScroll_ = false;
};

} // namespace features::offers
