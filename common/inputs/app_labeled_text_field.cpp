/*
 * Builds a labelled single-line input and keeps its text, error display and styling in step. User
 * edits pass from the line edit through the formatters in onTextEdited, which writes a changed
 * result back, remembers it in lastValue_ and then calls onChanged; text set by code skips that
 * path. Errors come from the options or from the last validate() call: displayedError picks one
 * and refreshError shows it, so whatever changes an error input must call refreshError afterwards.
 * The constructor adds the label, prefix and suffix before applyStyle, which styles the widgets it
 * finds. Enter is caught by an event filter on the editor.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_labeled_text_field.h"

#include "common/inputs/app_input_theme.h"
#include "common/inputs/app_password_visibility_toggle.h"
#include "common/inputs/app_unfocus_on_tap_outside.h"
#include "common/inputs/isolate_vyrel_field_semantics.h"
#include "common/inputs/vyrel_field_frame.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace common {

namespace {

void styleLabel(QLabel *label, const VyrelTextStyle &style)
{
    label->setFont(style.font());
    // The palette is copied and only WindowText replaced, so the label's other colour roles stay
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

} // namespace

bool AppLabeledTextField::isNumericKeyboard(AppKeyboardType type)
{
    switch (type) {
    case AppKeyboardType::number:
    case AppKeyboardType::numberSigned:
    case AppKeyboardType::numberDecimal:
    case AppKeyboardType::numberSignedDecimal:
    case AppKeyboardType::phone:
        return true;
    // Types not listed, such as emailAddress and url, keep the caller's autocorrect, suggestion,
    // learning and autofill settings.
    default:
        return false;
    }
}

AppLabeledTextField::AppLabeledTextField(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , editor_(new QLineEdit)
    , frame_(new VyrelFieldFrame(editor_))
    , errorLabel_(new QLabel)
    , errorRow_(new QWidget)
{
    appInstallUnfocusOnTapOutside();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An empty label creates no QLabel, so label_ stays null and later uses have to check it.
    if (!options_.label.isEmpty()) {
        label_ = new QLabel(options_.label);
        label_->setContentsMargins(4, 0, 0, 4);
        column->addWidget(label_);
    }

    editor_->setFrame(false);
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor_->setPlaceholderText(options_.hint);
    editor_->setReadOnly(options_.readOnly);
    editor_->setAlignment(options_.textAlignment | Qt::AlignVCenter);
    // These margins must be set before buildPrefix runs, because it sets the start margin to 0
    // when there is a prefix; the other way round, this line would undo that.
    editor_->setTextMargins(13, 0, 13, 0);
    if (options_.maxLength)
        editor_->setMaxLength(*options_.maxLength);
    if (options_.obscure)
        editor_->setEchoMode(QLineEdit::Password);
    frame_->setFixedHeight(VyrelFieldFrame::kHeight);
    if (QWidget *prefix = buildPrefix())
        frame_->setPrefix(prefix);
    if (QWidget *suffix = buildSuffix())
        frame_->setSuffix(suffix);
    column->addWidget(frame_);

    auto *errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(4, 6, 0, 0);
    errorLayout->setSpacing(6);
    auto *alert = new AppDuziva(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::alert), 14);
    alert->setColor(AppInputTheme::current().errorColor);
    errorLayout->addWidget(alert, 0, Qt::AlignTop);
    errorLabel_->setWordWrap(true);
    errorLayout->addWidget(errorLabel_, 1);
    column->addWidget(errorRow_);

    applyInputMethodHints();
    isolateVyrelFieldSemantics(editor_, options_.label, options_.enabled, options_.obscure);
    // Disabling the field here already reaches changeEvent, which uses frame_, so the frame has to
    // exist by now.
    setEnabled(options_.enabled);

    // textEdited fires only for user edits, while textChanged also fires for setText. Formatting
    // hangs on the first and the public signal relays the second, so listeners hear of changes
    // made by code too.
    connect(editor_, &QLineEdit::textEdited, this, &AppLabeledTextField::onTextEdited);
    connect(editor_, &QLineEdit::textChanged, this, &AppLabeledTextField::textChanged);
    editor_->installEventFilter(this);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this,
            &AppLabeledTextField::applyStyle);
    applyStyle();
    // Sets the first error state from the options; without it the error row would appear with the
    // field even when there is no error.
    refreshError();
}

QWidget *AppLabeledTextField::buildPrefix()
{
    const bool present = !options_.prefixText.isEmpty() || options_.leadingPrefix
                         || options_.trailingPrefix;
    if (!present)
        return nullptr;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // The end gap is cut to whole pixels: a prefixEndGap of 7.9 gives 7, and an unset one gives 6.
    layout->setContentsMargins(10, 0, int(options_.prefixEndGap.value_or(6)), 0);
    layout->setSpacing(0);
    if (!options_.prefixText.isEmpty()) {
        auto *text = new QLabel(options_.prefixText);
        // applyStyle finds this label again by its object name, so the two strings have to match.
        text->setObjectName(QStringLiteral("prefixText"));
        layout->addWidget(text);
    }
    if (options_.leadingPrefix)
        layout->addWidget(options_.leadingPrefix);
    if (options_.leadingPrefix && options_.trailingPrefix)
        layout->addSpacing(6);
    if (options_.trailingPrefix)
        layout->addWidget(options_.trailingPrefix);
    // The editor's own start margin would double the gap after a prefix.
    editor_->setTextMargins(0, 0, 13, 0);
    return row;
}

// The first source that is set wins: builder, ready widget, text, then the password toggle. An
// obscured field with a suffixText of its own therefore gets no toggle.
QWidget *AppLabeledTextField::buildSuffix()
{
    if (options_.suffixBuilder)
        return options_.suffixBuilder(this, editor_);
    if (options_.suffix)
        return options_.suffix;
    if (!options_.suffixText.isEmpty()) {
        auto *text = new QLabel(options_.suffixText);
        text->setObjectName(QStringLiteral("suffixText"));
        text->setContentsMargins(0, 0, 10, 0);
        return text;
    }
    if (options_.obscure)
        return appPasswordObscuduZivaBuilder(editor_);
    return nullptr;
}

// Looks at the widget in the frame rather than at the obscure option, so a toggle supplied by
// suffixBuilder counts too, and an obscured field with another suffix reports false.
bool AppLabeledTextField::hasVisibilityToggle() const
{
    return qobject_cast<AppPasswordVisibilityToggle *>(frame_->suffix()) != nullptr;
}

bool AppLabeledTextField::effectiveAutocorrect() const
{
    if (options_.obscure || isNumericKeyboard(options_.keyboardType))
        return false;
    return options_.autocorrect;
}

bool AppLabeledTextField::effectiveSuggestions() const
{
    if (options_.obscure || isNumericKeyboard(options_.keyboardType))
        return false;
    return options_.suggestions;
}

bool AppLabeledTextField::effectivePersonalizedLearning() const
{
    // Password fields pass the caller's learning flag through; only numeric keyboards force it.
    if (!options_.obscure && isNumericKeyboard(options_.keyboardType))
        return false;
    return options_.personalizedLearning;
}

QStringList AppLabeledTextField::effectiveAutofillHints() const
{
    // A caller's list replaces the "password" default instead of adding to it. Because obscure is
    // tested first, an obscured field with a numeric keyboard still gets hints.
    if (options_.obscure)
        return options_.autofillHints.isEmpty() ? QStringList{QStringLiteral("password")}
                                                : options_.autofillHints;
    if (isNumericKeyboard(options_.keyboardType))
        return {};
    return options_.autofillHints;
}

// For example, a number field with otherwise default options ends up with ImhDigitsOnly, then
// ImhNoPredictiveText and ImhSensitiveData from the numeric rule, and ImhNoAutoUppercase from its
// capitalization.
void AppLabeledTextField::applyInputMethodHints()
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (options_.keyboardType) {
    case AppKeyboardType::number:
        hints |= Qt::ImhDigitsOnly;
        break;
    // ImhDigitsOnly leaves no room for a sign or a decimal point, so these three share the
    // formatted-number hint.
    case AppKeyboardType::numberSigned:
    case AppKeyboardType::numberDecimal:
    case AppKeyboardType::numberSignedDecimal:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case AppKeyboardType::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case AppKeyboardType::emailAddress:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case AppKeyboardType::url:
        hints |= Qt::ImhUrlCharactersOnly;
        break;
    default:
        break;
    }
    // One Qt flag covers both, so switching off either autocorrect or suggestions turns off
    // prediction altogether.
    if (!effectiveAutocorrect() || !effectiveSuggestions())
        hints |= Qt::ImhNoPredictiveText;
    if (!effectivePersonalizedLearning())
        hints |= Qt::ImhSensitiveData;
    if (options_.capitalization == AppTextCapitalization::characters)
        hints |= Qt::ImhPreferUppercase;
    else if (options_.capitalization == AppTextCapitalization::none)
        hints |= Qt::ImhNoAutoUppercase;
    // Obscured text is marked sensitive whatever the caller's learning flag says, so
    // effectivePersonalizedLearning can return true while the hints still ask the input method not
    // to store the text.
    if (options_.obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    editor_->setInputMethodHints(hints);
}

void AppLabeledTextField::applyStyle()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    if (label_)
        styleLabel(label_, theme.typography.step(4).withSize(12).withWeight(400).withColor(
                               theme.colors.mutedForeground));
    VyrelTextStyle input = theme.typography.step(4).withColor(theme.colors.foreground);
    input.weight = 400;
    editor_->setFont(input.font());
    QPalette palette = editor_->palette();
    // The editor paints no background of its own, so what lies behind it shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.foreground);
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     VyrelColorScheme::disabledForm(theme.colors.foreground));
    palette.setColor(QPalette::PlaceholderText, AppUiColorConstants::textHint(theme.isDark()));
    palette.setColor(QPalette::Highlight, theme.colors.primary);
    palette.setColor(QPalette::HighlightedText, theme.colors.primaryForeground);
    editor_->setPalette(palette);

    const VyrelTextStyle muted = theme.typography.step(4).withWeight(400).withColor(
        theme.colors.mutedForeground);
    for (QLabel *label : frame_->findChildren<QLabel *>()) {
        if (label->objectName() == QLatin1String("prefixText")
            || label->objectName() == QLatin1String("suffixText"))
            styleLabel(label, muted);
    }
    styleLabel(errorLabel_, theme.typography.step(4).withSize(12).withWeight(400).withColor(
                                AppInputTheme::current().errorColor));
}

QString AppLabeledTextField::text() const
{
    return editor_->text();
}

// QLineEdit::setText does not emit textEdited, so lastValue_ is updated here by hand; otherwise
// the formatters would compare the next keystroke with the text from before this call.
void AppLabeledTextField::setText(const QString &text)
{
    editor_->setText(text);
    lastValue_ = TextEditingValue::collapsedAt(text, editor_->cursorPosition());
}

void AppLabeledTextField::onTextEdited(const QString &text)
{
    if (applyingFormat_)
        return;
    TextEditingValue value{text, editor_->cursorPosition(), editor_->cursorPosition()};
    if (editor_->hasSelectedText()) {
        value.selectionBase = editor_->selectionStart();
        value.selectionExtent = editor_->selectionEnd();
    }
    const TextEditingValue proposed = value;
    // Each formatter gets the same old value, lastValue_, but the new value as the formatter
    // before it left it, so their order matters.
    for (const auto &formatter : options_.inputFormatters) {
        if (formatter)
            value = formatter->formatEditUpdate(lastValue_, value);
    }
    if (!(value == proposed)) {
        applyingFormat_ = true;
        editor_->setText(value.text);
        // setSelection takes a start and a length, and a negative length selects backwards: base 5
        // and extent 2 become setSelection(5, -3), which leaves the cursor at 2.
        if (value.selectionBase == value.selectionExtent)
            editor_->setCursorPosition(value.selectionExtent);
        else
            editor_->setSelection(value.selectionBase, value.selectionExtent - value.selectionBase);
        applyingFormat_ = false;
    }
    // Stored before the callback, so if onChanged calls setText, the value stored there is the one
    // that stays.
    lastValue_ = value;
    if (options_.onChanged)
        options_.onChanged(value.text);
}

void AppLabeledTextField::setErrorText(const QString &errorText)
{
    options_.errorText = errorText;
    refreshError();
}

void AppLabeledTextField::setShowError(bool showError)
{
    options_.showError = showError;
    refreshError();
}

void AppLabeledTextField::setLabel(const QString &label)
{
    options_.label = label;
    // A field built without a label has no QLabel to change, so then only the semantics call below
    // gets the new text. That call takes isEnabled() because the state may have changed since the
    // options were given.
    if (label_)
        label_->setText(label);
    isolateVyrelFieldSemantics(editor_, label, isEnabled(), options_.obscure);
}

bool AppLabeledTextField::validate()
{
    if (!options_.validator)
        return true;
    // The result stays in formError_ until the next validate(), so typing a correction does not
    // clear the message. A validator that returns an empty string still reports a failure, since
    // only nullopt means valid.
    formError_ = options_.validator(editor_->text());
    refreshError();
    return !formError_.has_value();
}

std::optional<QString> AppLabeledTextField::displayedError() const
{
    const auto translated = [this](const QString &message) {
        return options_.errorsAreTranslationKeys ? LabelTranslation::translate(message) : message;
    };
    // Without a validator errorText alone decides, and showError has no effect.
    if (!isFormField()) {
        if (options_.errorText.isEmpty())
            return std::nullopt;
        return translated(options_.errorText);
    }
    // showError outranks the validator's message. With an empty errorText it yields an empty
    // string, not nullopt, which refreshError turns into a marked frame without a message row.
    if (options_.showError)
        return options_.errorText.isEmpty() ? QString() : translated(options_.errorText);
    if (formError_)
        return translated(*formError_);
    return std::nullopt;
}

void AppLabeledTextField::refreshError()
{
    const auto error = displayedError();
    frame_->setError(error.has_value());
    errorLabel_->setText(error.value_or(QString()));
    errorRow_->setVisible(error.has_value() && !error->isEmpty());
}

bool AppLabeledTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked out so that both Enter keys act
        // alike; with Shift, Ctrl or Alt held, the key goes on to the editor.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A field that submits takes Enter itself. Otherwise the form's default button has it,
            // as on any desktop form (the editor leaves it unhandled, and it goes up to the
            // route); a field of a form without one moves on to the next field.
            if (options_.onSubmitted) {
                options_.onSubmitted(editor_->text());
                // next is the default action, so a submitting field also moves the focus on unless
                // its options say otherwise.
                if (options_.inputAction == AppTextInputAction::next)
                    focusNextChild();
                return true;
            }
            if (options_.inputAction == AppTextInputAction::next && !AppKeyboard::defaultButtonFor(editor_)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppLabeledTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        frame_->update();
    QWidget::changeEvent(event);
}

} // namespace common
