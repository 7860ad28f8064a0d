#pragma once

#include <QtGlobal>

// The conversation between the application and korvaline-server: JSON text frames over one
// WebSocket on TLS per app. The client asks, the server answers each request once, and pushes
// listener events and the end of a session on its own.
//
// Request:  {"id":n,"op":"<op>", ...the op's fields}
// Reply:    {"id":n,"ok":true, ...the op's answer}
//           {"id":n,"error":{"code":"permission-denied","message":"..."}}
//           Only a BackEndException's code and its message travel; any other failure is
//           {"code":"internal","message":"The server could not complete the request."}.
// Push:     {"listen":L, ...}            a listener's next state (see kOpListenQuery)
//           {"listen":L,"error":{...}}   the listener ended with this failure
//           {"event":"session.ended","error":{...}}  the connection's sign-in ended (revoked,
//                                        deactivated, expired): the client signs out
//
// Encodings (cloud/remote/wire_codec.h does both directions):
//   fields    base64 of ValueCodec::encodeFields (with sentinels only inside mutations)
//   value     base64 of ValueCodec::encodeValue
//   path      slash path string ("tenants/t1/offers/o1")
//   field     array of segments (["a","b.c"]); the document id is ["__name__"]
//   document  {"path","fields","createTime","updateTime" (microseconds since the epoch),
//              "version","createdBy"}
//   query     {"collection","filters":[{"field","op","value"}],"orderBy":[{"field","desc"}],
//              "limit","limitLast","startAt":{"position":[value],"inclusive"},"endAt":{...}}
//              with op one of "<" "<=" "==" "!=" ">=" ">" "array-contains"
//              "array-contains-any" "in" "not-in" "text-contains" (version 2)
//   mutation  {"kind":"set"|"update"|"delete"|"verify","path","data":fields,
//              "merge":[field] (set with a merge mask), "updates":[{"field","value"}],
//              "version" (verify: the version read, 0 for a missing document)}
//   change    {"type":"added"|"modified"|"removed","doc":document,"oldIndex","newIndex"}
//   session   {"user":{"uid","email","emailVerified"},"idToken","idTokenExpiresAtMs",
//              "refreshToken"}
namespace cloud::wire {

// Versions of the conversation. kProtocolVersion is raised whenever a message changes meaning
// and is the one this client speaks. A server answers a "hello" whose version lies within
// [kMinProtocolVersion, kMaxProtocolVersion] with {"version" (the client's), "minVersion",
// "maxVersion"} and speaks that version; any other version (or none, or not a whole number) is
// refused with "failed-precondition" and a message that names the range, so an old application
// is told to update rather than misread. Raise kMaxProtocolVersion with kProtocolVersion; raise
// kMinProtocolVersion only when the server stops understanding an older client.
// Version 2 added "query.count" and the "text-contains" filter.
inline constexpr int kProtocolVersion = 2;
inline constexpr int kMinProtocolVersion = 1;
inline constexpr int kMaxProtocolVersion = kProtocolVersion;

// Ops. Every op but "hello", "unlisten", the auth ops that start a session and
// "auth.sendPasswordReset" / "auth.verifyPasswordResetCode" / "auth.confirmPasswordReset" /
// "auth.applyActionCode" needs a connection authenticated with "token" (else "unauthenticated").
inline constexpr const char *kOpHello = "hello";          // {"version"} -> {"version","minVersion","maxVersion"}
inline constexpr const char *kOpToken = "token";          // {"idToken"} -> {"uid"}; "" signs the connection out
inline constexpr const char *kOpDocGet = "doc.get";       // {"path"} -> {"doc":document|null}
inline constexpr const char *kOpQueryRun = "query.run";   // {"query"} -> {"docs":[document]}; "limit" lies in 1..documents::kMaxQueryLimit
// {"query"} -> {"count":n}: how many documents the query gives without its limit (version 2).
inline constexpr const char *kOpQueryCount = "query.count";
// {"commitId","mutations":[mutation]} -> {"committed":true}, or an error reply: nothing written.
// The commit id is chosen by the client (unique per app), so after a cut connection the client
// asks "commit.status" instead of guessing. The server records the id with the commit's writes,
// in the same transaction: the same id sent again answers {"committed":true} without applying
// anything, and an id already settled as not committed fails "failed-precondition".
inline constexpr const char *kOpCommit = "commit";
// {"commitId"} -> {"committed":bool}; false: the commit never landed (or failed) and never will:
// the id is settled as not committed from then on. Answered from the store (a restart of the
// server forgets nothing) and only for the same account's commits, for a week
// (SqliteDocumentEngine::kCommitRecordKeepMs).
inline constexpr const char *kOpCommitStatus = "commit.status";
// {"listen":L,"path","resume"?} -> {} then pushes {"listen":L,"seq":n,"doc":document|null}
inline constexpr const char *kOpListenDoc = "listen.doc";
// {"listen":L,"query","resume"?} -> {} then pushes, first (and after a resume) the whole
// result {"listen":L,"seq":n,"snapshot":[document]}, then each change of it
// {"listen":L,"seq":n,"changes":[change]}; a client applies the changes in order (removals,
// additions, modifications, with the indexes ListenerHub gives). "resume" is the last "seq"
// the client saw; after one the client diffs the snapshot against what it last delivered.
inline constexpr const char *kOpListenQuery = "listen.query";
inline constexpr const char *kOpUnlisten = "unlisten";    // {"listen":L} -> {}
// {"name","callId","data":fields} -> {"data":fields}. The call id is chosen by the client (a
// UUID, 1 to 128 characters) and sent again with every retry of the call: the server runs a call
// once per account and id and answers a retry with the first call's answer, waiting for it while
// the call still runs (CallLedger, kept for a week like commit ids). After a cut connection the
// client sends the call again under its id until the server answers.
inline constexpr const char *kOpCall = "call";

// Authentication. Ops answering a session start the connection's session too (as "token").
inline constexpr const char *kOpAuthSignUp = "auth.signUp";                   // {"email","password"} -> session
inline constexpr const char *kOpAuthSignIn = "auth.signIn";                   // {"email","password"} -> session
inline constexpr const char *kOpAuthSignInWithCustomToken = "auth.signInWithCustomToken"; // {"token"} -> session
inline constexpr const char *kOpAuthRefresh = "auth.refresh";                 // {"refreshToken"} -> session
inline constexpr const char *kOpAuthSignOut = "auth.signOut";                 // {"refreshToken"} -> {}
inline constexpr const char *kOpAuthReload = "auth.reload";                   // {} -> {"user"}
inline constexpr const char *kOpAuthReauthenticate = "auth.reauthenticate";   // {"email","password"} -> session (new tokens)
inline constexpr const char *kOpAuthUpdatePassword = "auth.updatePassword";   // {"newPassword"} -> session
inline constexpr const char *kOpAuthDeleteUser = "auth.deleteUser";           // {} -> {}
inline constexpr const char *kOpAuthSendEmailVerification = "auth.sendEmailVerification"; // {} -> {}
inline constexpr const char *kOpAuthSendPasswordReset = "auth.sendPasswordReset"; // {"email"} -> {}
inline constexpr const char *kOpAuthApplyActionCode = "auth.applyActionCode"; // {"code"} -> {}
inline constexpr const char *kOpAuthVerifyPasswordResetCode = "auth.verifyPasswordResetCode"; // {"code"} -> {"email"}
inline constexpr const char *kOpAuthConfirmPasswordReset = "auth.confirmPasswordReset"; // {"code","newPassword"} -> {}

inline constexpr const char *kEventSessionEnded = "session.ended";

// Keys of the envelope.
inline constexpr const char *kId = "id";
inline constexpr const char *kOp = "op";
inline constexpr const char *kOk = "ok";
inline constexpr const char *kError = "error";
inline constexpr const char *kCode = "code";
inline constexpr const char *kMessage = "message";
inline constexpr const char *kListen = "listen";
inline constexpr const char *kEvent = "event";

// Limits. A frame above its limit closes the connection that sent it (close code 1009); the
// other connections never notice. Before it signs in a connection may send only small frames
// (the server's KORVALINE_SERVER_SIGNED_OUT_MAX_BYTES, 64 KiB by default).
inline constexpr qint64 kMaxRequestBytes = 16 * 1024 * 1024;   // what the server accepts once signed in
// Every number a client sends is checked before use: where an integer is expected, a fraction,
// NaN, an infinity, a number beyond 2^53 (larger ones travel as decimal strings) or a string
// that is no 64-bit integer fails "invalid-argument".
// Requests of one connection waiting for their turn (everything but the account operations is
// answered in the order sent, one request at a time); one more closes the connection (1008).
inline constexpr int kMaxQueuedRequests = 256;
inline constexpr qint64 kMaxReplyBytes = 256 * 1024 * 1024;    // what the client accepts
// Auth ops per connection within a minute, on top of the throttles per address and account.
inline constexpr int kMaxAuthCallsPerMinute = 30;
// The server pings every kPingIntervalMs; a connection silent for kPongTimeoutMs after a ping is
// half-open and is closed, as is one with no request and no listener for kIdleTimeoutMs.
inline constexpr qint64 kPingIntervalMs = 20 * 1000;
inline constexpr qint64 kPongTimeoutMs = 30 * 1000;
inline constexpr qint64 kIdleTimeoutMs = 30 * 60 * 1000;
// A request unanswered this long fails "unavailable" on the client.
inline constexpr qint64 kRequestTimeoutMs = 60 * 1000;
// A commit or a call whose answer a lost connection took is asked about again on every new
// connection (BackendConnection::askUntilAnswered) until the server says what became of it, for
// at most this long: far more than a restart of the server or of its database takes. Only a
// server away for longer leaves the user with "may not have been saved".
inline constexpr qint64 kOutcomeWaitMs = 30 * 1000;
// Reconnection (ReconnectSchedule): a lost connection is tried again at once, then after
// kReconnectFirstMs doubling up to kReconnectMaxMs, each delay shortened by a random part of up to
// half so that a firm's computers do not all arrive in the same instant after a server restart.
inline constexpr qint64 kReconnectFirstMs = 200;
inline constexpr qint64 kReconnectMaxMs = 2 * 1000;
// A connection attempt (TCP, TLS, hello and token) that is not ready in this time is abandoned:
// a host that swallows the packets must not hold up a request for the system's own timeout.
inline constexpr qint64 kConnectTimeoutMs = 10 * 1000;

} // namespace cloud::wire
