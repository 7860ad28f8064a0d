/*
 * Defines the backend interface's virtual destructor out of line, in one place.
 */
#include "cloud/documents/document_backend.h"

namespace cloud {

DocumentBackend::~DocumentBackend() = default;

} // namespace cloud
