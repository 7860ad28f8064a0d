#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One input field of an auth form, described as data so that a page can rebuild its form (on a
// language or theme change) without losing what the user typed.
struct AuthFormInputFieldSpec {
    enum class InputAction { next, done };
    using Validator = std::function<std::optional<QString>(const QString &)>;

    // The editable text, owned by the page; the field starts with it and writes every change
    // back, so the page reads the current text here.
    std::shared_ptr<QString> textController;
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
};
