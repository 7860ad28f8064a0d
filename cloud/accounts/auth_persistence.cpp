/*
 * Defines the interface's destructor out of line, giving its vtable one home.
 */
#include "cloud/accounts/auth_persistence.h"

namespace cloud {

AuthPersistence::~AuthPersistence() = default;

} // namespace cloud
