#pragma once
#include "common/common_namespace.h"


namespace common {

// The kinds of on-screen keyboard, capitalisation and Enter action a text input asks for. On the
// desktop they become input-method hints and the behaviour of the Enter key.
enum class AppKeyboardType {
    text,
    number,
    numberSigned,
    numberDecimal,
    numberSignedDecimal,
    phone,
    emailAddress,
    url,
    multiline,
};

enum class AppTextCapitalization { none, words, sentences, characters };

// `next` moves the focus on to the following input after submitting; `done` only submits.
enum class AppTextInputAction { none, next, done, search, send };

} // namespace common
