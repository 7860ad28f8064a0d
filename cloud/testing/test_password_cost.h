#pragma once

namespace cloud {

// The name the back end looks up to learn that its test library is part of the process
// (PasswordHasher::testLibraryLoaded). Only the test library defines it.
inline constexpr const char *kTestPasswordCostMarker = "korvaline_test_password_cost_marker";

} // namespace cloud
