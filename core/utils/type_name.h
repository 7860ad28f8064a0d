#pragma once

#include <QString>

#include <typeinfo>

namespace core {

// The C++ name of a class as its source spells it ("std::logic_error", "cloud::BackEndException"),
// for the code in a generic failure message. Read from the compiler's own type name without the
// ABI library, which not every compiler we build with ships; a name it cannot read (a template)
// comes back as the compiler wrote it.
QString readableTypeName(const std::type_info &type);

} // namespace core
