#pragma once

namespace cloud::functions {
// The part of the back end that BackEndException names for the failures of a callable.
inline constexpr const char *kPlugin = "functions";
} // namespace cloud::functions
