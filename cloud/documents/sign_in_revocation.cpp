/*
 * Walks a commit's writes and gathers the accounts whose sign-ins it ends, each once, in the order
 * found.
 */
#include "cloud/documents/sign_in_revocation.h"

namespace cloud {

QStringList signInsEndedBy(const std::vector<DocumentEngine::PendingWrite> &writes, const QString &writer, const AccessRuleSet *rules)
{
    const MemberModel *members = rules ? rules->memberModel() : nullptr;
    QStringList uids;
    for (const DocumentEngine::PendingWrite &write : writes) {
        // A deletion leaves no document to judge, so it ends no sign-in and the registered enders
        // are not asked about it.
        if (!write.after)
            continue;
        QStringList ended;
        const QString account = members ? members->accountAt(write.path) : QString();
        if (!account.isEmpty() && members->switchedOff(*write.after))
            ended.append(account);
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
