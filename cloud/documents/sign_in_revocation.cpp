#include "cloud/documents/sign_in_revocation.h"

namespace cloud {

namespace {

const Value *fieldOf(const StoredDocument &doc, const char *key)
{
    const auto it = doc.fields.find(QString::fromLatin1(key));
    return it == doc.fields.end() ? nullptr : &it->second;
}

bool switchedOff(const StoredDocument &doc)
{
    const Value *active = fieldOf(doc, "isActive");
    return active && active->isBoolean() && !active->toBool();
}

} // namespace

QStringList signInsEndedBy(const std::vector<DocumentEngine::PendingWrite> &writes, const QString &writer, const AccessRuleSet *rules)
{
    QStringList uids;
    for (const DocumentEngine::PendingWrite &write : writes) {
        if (!write.after)
            continue;
        const QStringList segments = write.path.toString().split(QLatin1Char('/'));
        QStringList ended;
        if (segments.size() == 2 && segments[0] == QLatin1String("global_users") && switchedOff(*write.after))
            ended.append(segments[1]);
        if (rules) {
            for (const AccessRuleSet::SignInEnder &ender : rules->signInEnders())
                ended.append(ender(write));
        }
        for (const QString &uid : ended) {
            if (!uid.isEmpty() && uid != writer && !uids.contains(uid))
                uids.append(uid);
        }
    }
    return uids;
}

} // namespace cloud
