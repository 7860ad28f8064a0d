/*
 * Defines the interface's virtual destructor out of line, inside this library.
 */
#include "cloud/caller_identity.h"

namespace cloud {

IdentitySource::~IdentitySource() = default;

} // namespace cloud
