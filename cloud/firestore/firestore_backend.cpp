/*
 * Holds the out-of-line, defaulted definition of the backend's destructor.
 */
#include "cloud/firestore/firestore_backend.h"

namespace cloud {

FirestoreBackend::~FirestoreBackend() = default;

} // namespace cloud
