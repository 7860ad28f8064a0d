#pragma once

#include <QtGlobal>

// Fixed values of the document store.
namespace cloud::documents {

// The name every failure of the document store carries as its plugin.
inline constexpr const char *kPlugin = "documents";

// Longest document or collection id, in UTF-8 bytes.
inline constexpr int kMaxIdBytes = 1500;
// Largest document: its path and its encoded fields, in bytes.
inline constexpr qint64 kMaxDocumentBytes = 1024 * 1024;
// Most fields one document may hold, those of nested maps included.
inline constexpr int kMaxFieldsPerDocument = 20000;
// Most segments of a path (collections and documents together).
inline constexpr int kMaxPathSegments = 100;
// Deepest nesting of maps and arrays inside one document.
inline constexpr int kMaxNestingDepth = 20;
// Most writes one batch or transaction may carry.
inline constexpr int kMaxWritesPerCommit = 10000;
// Most values an `in`, `not-in` or `array-contains-any` filter may list.
inline constexpr int kMaxDisjunctionValues = 30;
// Most needles one `text-contains` filter may list (a search and the names it finds).
inline constexpr int kMaxTextNeedles = 256;
// The largest limit a query may ask for. A query wanting more reads without a limit; the bound
// keeps the engine's page arithmetic far from overflow whatever a client sends.
inline constexpr qint64 kMaxQueryLimit = 10000;
// Attempts a transaction gets before it fails with "aborted".
inline constexpr int kDefaultTransactionAttempts = 5;
// Index entries longer than this are cut; queries then confirm matches on the document itself.
inline constexpr int kMaxIndexKeyBytes = 512;
// How often a process looks for commits made by other processes on the same file, while it has
// listeners.
inline constexpr int kExternalChangePollMs = 25;
// How long a writer waits for another process's write lock before giving up.
inline constexpr int kBusyTimeoutMs = 10000;

} // namespace cloud::documents
