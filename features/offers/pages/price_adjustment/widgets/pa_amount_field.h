#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace common { class AppLabeledTextField; }

namespace features::offers {

class PaAmountFieldSuffix;
class PriceAdjustmentState;

// An amount field of the price adjustment cards: no label, the currency symbol as its prefix,
// a decimal keyboard with the locale number formatter, and the clear slot at its end. Its text
// mirrors one of the state's three amount texts: every edit of the user goes to the state's
// input handler, and a text the state rewrites (a clear, a language change) is copied back
// without running the handler again.
class PaAmountField : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<QString()> text;
        std::function<void(const QString &)> onEdited;
        std::function<void()> onClear;
    };

    PaAmountField(PriceAdjustmentState *state, const QString &identifyingKey, Binding binding,
                  QWidget *parent = nullptr);

    AppLabeledTextField *field() const { return field_; }
    QLineEdit *editor() const;
    PaAmountFieldSuffix *suffix() const { return suffix_; }

    void setCurrencySymbol(const QString &symbol);
    void setHint(const QString &hint);
    // The error state, with `message` under the field, or marked only when it is empty.
    void setError(bool showError, const QString &message = QString());
    bool showsError() const { return showError_; }
    QString errorMessage() const { return message_; }

private:
    void pullText();

    PriceAdjustmentState *state_;
    Binding binding_;
    AppLabeledTextField *field_;
    PaAmountFieldSuffix *suffix_ = nullptr;
    bool showError_ = false;
    QString message_;
};

} // namespace features::offers
