#pragma once

#include "common/common_namespace.h"
#include "common/inputs/app_text_input_types.h"
#include "common/utils/text_editing_value.h"
#include "common/utils/text_input_formatter.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace common {

class VyrelFieldFrame;

// The labelled single-line input of every form. The label sits above the box, errors below it.
// Numeric and phone keyboards never autocorrect, suggest or learn. With a validator the field is
// in form mode: the validator runs only when the enclosing form validates (AppFormState), never
// while typing. Errors may be translation keys.
class AppLabeledTextField : public QWidget {
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString &)>;
    using SuffixBuilder = std::function<QWidget *(AppLabeledTextField *field, QLineEdit *editor)>;

    struct Options {
        QString label;
        QString hint;
        bool enabled = true;
        bool readOnly = false;
        bool obscure = false;
        AppKeyboardType keyboardType = AppKeyboardType::text;
        AppTextCapitalization capitalization = AppTextCapitalization::none;
        AppTextInputAction inputAction = AppTextInputAction::next;
        QStringList autofillHints;
        bool autocorrect = true;
        bool suggestions = true;
        bool personalizedLearning = true;
        std::vector<std::shared_ptr<TextInputFormatter>> inputFormatters;
        std::optional<int> maxLength;
        QString prefixText;
        QWidget *leadingPrefix = nullptr;
        QWidget *trailingPrefix = nullptr;
        std::optional<qreal> prefixEndGap;
        QWidget *suffix = nullptr;
        SuffixBuilder suffixBuilder;
        QString suffixText;
        Qt::Alignment textAlignment = Qt::AlignLeft;
        Validator validator;
        bool errorsAreTranslationKeys = false;
        QString errorText;
        bool showError = false;
        std::function<void(const QString &)> onChanged;
        std::function<void(const QString &)> onSubmitted;
    };

    explicit AppLabeledTextField(Options options, QWidget *parent = nullptr);

    QLineEdit *editor() const { return editor_; }
    VyrelFieldFrame *frame() const { return frame_; }
    QString text() const;
    // Sets the text as code does: no formatter and no on-changed call.
    void setText(const QString &text);

    void setErrorText(const QString &errorText);
    void setShowError(bool showError);
    void setLabel(const QString &label);

    bool isFormField() const { return static_cast<bool>(options_.validator); }
    // Runs the validator and shows its message; true when there is none (or no validator).
    bool validate();
    // The message under the box (already translated), or none when the field is not in the
    // error state. An empty message is an error state without text.
    std::optional<QString> displayedError() const;

    // What the field asked of the input method after the numeric-keyboard rule.
    bool effectiveAutocorrect() const;
    bool effectiveSuggestions() const;
    bool effectivePersonalizedLearning() const;
    QStringList effectiveAutofillHints() const;
    bool hasVisibilityToggle() const;

    const Options &options() const { return options_; }

    static bool isNumericKeyboard(AppKeyboardType type);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyStyle();
    void applyInputMethodHints();
    void onTextEdited(const QString &text);
    void refreshError();
    QWidget *buildPrefix();
    QWidget *buildSuffix();

    Options options_;
    QLabel *label_ = nullptr;
    QLineEdit *editor_;
    VyrelFieldFrame *frame_;
    QLabel *errorLabel_;
    QWidget *errorRow_;
    TextEditingValue lastValue_;
    std::optional<QString> formError_;
    bool applyingFormat_ = false;
};

} // namespace common
