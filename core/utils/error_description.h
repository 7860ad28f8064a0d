#pragma once

#include <QString>

#include <exception>

namespace core {

// One line of English for the debug log that says what failed: the error's own text, with the
// missing-implementation error named so a log reader tells it from a real failure. Empty for no
// error.
QString describeError(std::exception_ptr error);

} // namespace core
