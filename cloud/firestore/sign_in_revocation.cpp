/*
 * Picks from a commit's writes the accounts whose sign-ins end, each listed once in the order
 * first met. The path's shape selects the test, switchedOff() or revokedSeat(), and both judge the
 * document as stored, not the change: an isActive that was false before counts again.
 */
#include "cloud/firestore/sign_in_revocation.h"

namespace cloud {

namespace {

const Value *fieldOf(const StoredDocument &doc, const char *key)
{
    const auto it = doc.fields.find(QString::fromLatin1(key));
    return it == doc.fields.end() ? nullptr : &it->second;
}

bool isText(const StoredDocument &doc, const char *key, QLatin1String text)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isString() && v->toString() == text;
}

bool switchedOff(const StoredDocument &doc)
{
    const Value *active = fieldOf(doc, "isActive");
    // A missing isActive, or one that is not a boolean, leaves the account on.
    return active && active->isBoolean() && !active->toBool();
}

bool revokedSeat(const StoredDocument &doc)
{
    const QLatin1String marker("__revoked__");
    return isText(doc, "deviceId", marker) && isText(doc, "sessionId", marker);
}

} // namespace

QStringList signInsEndedBy(const std::vector<DocumentEngine::PendingWrite> &writes, const QString &writer)
{
    QStringList uids;
    for (const DocumentEngine::PendingWrite &write : writes) {
        if (!write.after)
            continue;
        // For example, companies/c1/users/u1/active_session/s1 gives six segments, and the uid is
        // segments[3], u1.
        const QStringList segments = write.path.toString().split(QLatin1Char('/'));
        QString uid;
        if (segments.size() == 2 && segments[0] == QLatin1String("global_users") && switchedOff(*write.after))
            uid = segments[1];
        else if (segments.size() == 6 && segments[0] == QLatin1String("companies") && segments[2] == QLatin1String("users")
                 && segments[4] == QLatin1String("active_session") && revokedSeat(*write.after))
            uid = segments[3];
        if (!uid.isEmpty() && uid != writer && !uids.contains(uid))
            uids.append(uid);
    }
    return uids;
}

} // namespace cloud
