#pragma once

namespace cloud::functions {
// The part of the back end that FirebaseException names for the failures of a callable.
inline constexpr const char *kPlugin = "cloud_functions";
} // namespace cloud::functions
