/*
 * Removes the calling user's account, and the whole firm with it when the caller's user record
 * there carries the root flag. The entry coroutine finds the firm through the caller's global
 * record, reads the flag from the user record inside that firm, and picks firm-wide or personal
 * removal from it. Both removals gather document references, delete them in batches, and delete an
 * account only after its global record; both answer with a scope and two counts. The coroutines
 * take their arguments by value, so these stay alive while a read or commit is awaited.
 */
#include "features/auth/backend/account_deletion_functions.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/global_user.h"
#include "core/utils/invalid_argument_error.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/domain/app_user.h"

#include <QDebug>

#include <set>
#include <vector>

namespace features::auth {

namespace {

// The access rules spell the same collection out as "global_users/{uid}", so the two must stay in
// step.
const QString kGlobalUsers = QStringLiteral("global_users");

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// The firm the caller's own global user record names; empty without a record or with an id
// that cannot be one path segment.
QString companyOf(const cloud::DocumentSnapshot &record)
{
    if (!record.exists())
        return {};
    const QString company = record.get(QString::fromLatin1(core::GlobalUser::kCompanyIdKey)).toString();
    // An id that fails the check counts as no firm, so deleteAccount goes on with the personal
    // removal instead of failing. Unchecked, a slash in the id would make the paths built from it
    // point at another level of the tree.
    try {
        core::FirestorePathResolver::validateSegment(QStringLiteral("companyId"), company);
    } catch (const core::InvalidArgumentError &) {
        return {};
    }
    return company;
}

QString companyPath(const QString &company)
{
    return QStringLiteral("companies/") + company;
}

QString userPath(const QString &company, const QString &uid)
{
    return QStringLiteral("companies/%1/users/%2").arg(company, uid);
}

// Deletes the documents in commits no larger than the store takes; gives how many there were.
QCoro::Task<int> deleteAll(cloud::DocumentStore store, std::vector<cloud::DocumentReference> documents)
{
    int deleted = 0;
    // An empty list makes no commit and gives 0. Each batch commits on its own, so a list above
    // the limit is not deleted as one unit; were the limit 500, 1,200 documents would go as 500,
    // 500 and 200.
    while (deleted < int(documents.size())) {
        cloud::WriteBatch batch = store.batch();
        const int end = std::min<int>(int(documents.size()), deleted + cloud::documents::kMaxWritesPerCommit);
        for (int i = deleted; i < end; ++i)
            batch.deleteDocument(documents[std::size_t(i)]);
        co_await batch.commit();
        // This counts the references handed in, whether or not a document was stored under each.
        deleted = end;
    }
    co_return deleted;
}

cloud::MapValue answer(const char *scope, int documents, int accounts)
{
    return {{QStringLiteral("scope"), QString::fromLatin1(scope)},
            {QStringLiteral("deletedDocuments"), qint64(documents)},
            {QStringLiteral("deletedAccounts"), qint64(accounts)}};
}

// The firm, its members' global user records and their accounts. The caller's own record,
// global record and the company document go last, so that a repeated call still finds the
// caller to be the firm's root.
QCoro::Task<cloud::MapValue> deleteTenant(cloud::CallableRequest request, QString company)
{
    const QString uid = request.caller.uid;
    // Membership comes from the companyId of the global records, not from the user records under
    // the firm, and it decides whose accounts are deleted. It has to be read before the first
    // deletion, which removes those same records.
    const cloud::QuerySnapshot members = co_await request.store.collection(kGlobalUsers)
                                             .whereEqualTo(QString::fromLatin1(core::GlobalUser::kCompanyIdKey), company)
                                             .get();
    std::vector<QString> others;
    for (const cloud::DocumentSnapshot &member : members.docs()) {
        if (member.id() != uid)
            others.push_back(member.id());
    }

    const QString own = userPath(company, uid);
    const std::vector<cloud::DocumentReference> tree = co_await request.store.descendantsOf(request.store.doc(companyPath(company)));
    std::vector<cloud::DocumentReference> first;
    for (const cloud::DocumentReference &document : tree) {
        // Only the caller's user record itself is held back; the documents beneath it go in this
        // first round.
        if (document.path() != own)
            first.push_back(document);
    }
    // The global records lie outside the company's tree, so they have to be added by hand.
    for (const QString &member : others)
        first.push_back(request.store.doc(kGlobalUsers + QLatin1Char('/') + member));
    int documents = co_await deleteAll(request.store, first);

    for (const QString &member : others)
        request.accounts->deleteUser(member);

    std::vector<cloud::DocumentReference> last;
    last.push_back(request.store.doc(own));
    last.push_back(request.store.doc(kGlobalUsers + QLatin1Char('/') + uid));
    last.push_back(request.store.doc(companyPath(company)));
    documents += co_await deleteAll(request.store, last);
    request.accounts->deleteUser(uid);
    // The caller was left out of the others, hence the one more: a firm of three gives 2 + 1 = 3.
    const int accounts = int(others.size()) + 1;
    qDebug().noquote() << QStringLiteral("Account deletion: firm %1 removed with %2 documents and %3 accounts")
                              .arg(company)
                              .arg(documents)
                              .arg(accounts);
    co_return answer("tenant", documents, accounts);
}

// The caller's own user record with everything under it, its global record and its account.
QCoro::Task<cloud::MapValue> deletePersonal(cloud::CallableRequest request, QString company)
{
    const QString uid = request.caller.uid;
    std::vector<cloud::DocumentReference> documents;
    if (!company.isEmpty()) {
        const cloud::DocumentReference user = request.store.doc(userPath(company, uid));
        documents = co_await request.store.descendantsOf(user);
        documents.push_back(user);
    }
    // Added with or without a firm, so the list is never empty. Four documents under the user
    // record give 4 + 1 + 1 = 6; a caller without a firm gives 1.
    documents.push_back(request.store.doc(kGlobalUsers + QLatin1Char('/') + uid));
    const int deleted = co_await deleteAll(request.store, documents);
    request.accounts->deleteUser(uid);
    co_return answer("personal", deleted, 1);
}

QCoro::Task<cloud::MapValue> deleteAccount(cloud::CallableRequest request)
{
    // Checked before anything is read or deleted, because both removals need the accounts after
    // their documents are already gone.
    if (!request.accounts)
        fail(cloud::codes::kInternal, QStringLiteral("The back end holds no accounts."));
    // The account to delete is taken from the caller's identity alone; no argument of the call can
    // name another user.
    const QString uid = request.caller.uid;
    const cloud::DocumentSnapshot record = co_await request.store.doc(kGlobalUsers + QLatin1Char('/') + uid).get();
    const QString company = companyOf(record);
    bool isRoot = false;
    if (!company.isEmpty()) {
        const cloud::DocumentSnapshot user = co_await request.store.doc(userPath(company, uid)).get();
        const cloud::Value flag = user.get(QString::fromLatin1(AppUser::kIsRootKey));
        // Only a stored boolean true opens the firm-wide removal. A missing record, a missing flag
        // or a text such as "true" leads to the personal one.
        isRoot = user.exists() && flag.isBoolean() && flag.toBool();
    }
    // Awaited into a local first: GCC 12 destroys a coroutine's class-type parameter twice when
    // the coroutine ends in `co_return co_await`.
    cloud::MapValue result;
    if (isRoot)
        result = co_await deleteTenant(request, company);
    else
        result = co_await deletePersonal(request, company);
    co_return result;
}

} // namespace

void AccountDeletionFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kDeleteAccount, &deleteAccount);
}

} // namespace features::auth
