#pragma once

#include "cloud/cloud_export.h"

namespace cloud {

// The name of an SQLite file layer over the system's own that writes a transaction's log frames
// to the write-ahead log in one call instead of two calls a page (a frame's header, then its
// page). It is meant for a writer whose log is made durable by a flush of its own on another
// thread (SqliteDocumentEngine::deferLogFlush), with `PRAGMA synchronous=FULL`:
// - frames written to the log are gathered in memory, in file order;
// - the sync SQLite asks for at the end of a COMMIT, before it lets other connections see the
//   commit, writes the gathered frames out and returns without syncing: the log's flush makes
//   them durable, as with `synchronous=NORMAL`;
// - every other sync of the log (the header of a log started anew, a checkpoint's) writes what
//   is gathered and syncs, as SQLite asked;
// - any other use of the log (a read, its size, a truncation, closing it) first writes what is
//   gathered, so the file is never read behind the layer's back.
// A failed write fails the call that made it, so the COMMIT fails and nothing of it is seen.
// Registered with SQLite on first use; never the default.
KORVALINE_CLOUD_EXPORT const char *gatheredLogVfs();

} // namespace cloud
