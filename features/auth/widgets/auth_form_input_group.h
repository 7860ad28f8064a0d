#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace common { class AppLabeledTextField; }

namespace features::auth {

// One input field of an auth form, described as data; the group makes the field and relabels it
// when the language changes.
struct AuthFormInputFieldSpec {
    enum class InputAction { next, done };
    using Validator = std::function<std::optional<QString>(const QString &)>;

    // The text the field starts with.
    QString text;
    QString labelKey;
    bool obscured = false;
    bool email = false;
    // Platform autofill hint names: "username", "email", "password", "newPassword".
    QStringList autofillHints;
    // Without one the group picks: done for its last field, next for the others.
    std::optional<InputAction> textInputAction;
    std::function<void()> submitAction;
    // A translation key for an invalid text, or nothing when the text is valid.
    Validator validator;

    // The e-mail field every auth form starts with.
    static AuthFormInputFieldSpec emailField(QStringList autofillHints, InputAction action,
                                             Validator validator);
};

// The labelled inputs of an auth form, one per field description, in order, 8 px apart.
class AuthFormInputGroup : public QWidget {
    Q_OBJECT

public:
    explicit AuthFormInputGroup(std::vector<AuthFormInputFieldSpec> descriptions,
                                QWidget *parent = nullptr);

    const QList<AppLabeledTextField *> &fields() const { return fields_; }
    // Whether the inputs form one autofill group (at least one field carries a hint).
    bool isAutofillGroup() const { return autofillGroup_; }

private:
    QList<AppLabeledTextField *> fields_;
    bool autofillGroup_ = false;
};

} // namespace features::auth
