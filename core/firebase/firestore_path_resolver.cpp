/*
 * Builds document store references for one company and one product, whose ids are checked in the
 * constructor. Paths begin in one of three places: "companies/{companyId}" for what the company
 * shares, "companies/{companyId}/{productId}/root" for the data of one product, and the top-level
 * "global_users". The public methods name a place and the helpers at the end join its segments.
 * Ids passed to a single call go through validateSegment before they enter a path.
 */
#include "core/firebase/firestore_path_resolver.h"

#include "core/utils/invalid_argument_error.h"

namespace core {

namespace {

const QString kCompanies = QStringLiteral("companies");
// Collections and documents alternate along a path. "companies/acme/modular_tank" has three
// segments and names a collection; this fourth segment makes it a document, which can hold
// collections again.
const QString kRoot = QStringLiteral("root");

QString join(std::initializer_list<QString> segments)
{
    // Joins without checking: {"companies", "acme", "users"} gives "companies/acme/users". A
    // segment may itself contain "/", which the helpers below use for two-part relative paths.
    return QStringList(segments).join(QLatin1Char('/'));
}

} // namespace

FirestorePathResolver::FirestorePathResolver(cloud::DocumentStore firestore, QString companyId,
                                             QString productId)
    : firestore_(std::move(firestore))
    , companyId_(std::move(companyId))
    , productId_(std::move(productId))
{
    // Checks the members, because the parameters have been moved from by now. A throw here means
    // no object comes into being, so an existing resolver holds two usable ids.
    validateSegment(QStringLiteral("companyId"), companyId_);
    validateSegment(QStringLiteral("productId"), productId_);
}

// Keeps an id to exactly one path level. An id "a/b" would turn the document path "companies/a/b"
// into a collection path of three segments, and an empty one would leave a gap. Nothing is trimmed
// here: a value of blanks passes, so callers trim first where that matters. The name is used only
// for the error.
void FirestorePathResolver::validateSegment(const QString &name, const QString &value)
{
    if (value.isEmpty())
        throw InvalidArgumentError(name, QStringLiteral("must not be empty"));
    if (value.contains(QLatin1Char('/')))
        throw InvalidArgumentError(name, QStringLiteral("must not contain \"/\""));
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        throw InvalidArgumentError(name, QStringLiteral("must not be \".\" or \"..\""));
}

cloud::DocumentReference FirestorePathResolver::companyDocument() const
{
    return firestore_.doc(join({kCompanies, companyId_}));
}

cloud::CollectionReference FirestorePathResolver::usersCollection() const
{
    return companyCollection(QStringLiteral("users"));
}

cloud::DocumentReference FirestorePathResolver::activeSessionDocument(const QString &uid) const
{
    // The document id is fixed, so each user has a single place for this:
    // "companies/acme/users/u1/active_session/current" for the user "u1".
    return userDoc(uid).collection(QStringLiteral("active_session")).doc(QStringLiteral("current"));
}

cloud::CollectionReference FirestorePathResolver::sessionEventsCollection(const QString &uid) const
{
    return userDoc(uid).collection(QStringLiteral("session_events"));
}

cloud::CollectionReference FirestorePathResolver::announcementReadsCollection(const QString &uid) const
{
    return userDoc(uid).collection(QStringLiteral("announcement_reads"));
}

cloud::DocumentReference FirestorePathResolver::announcementReadDocument(
    const QString &uid, const QString &announcementId) const
{
    // Checked here because userDoc() checks only the uid; this id becomes a segment of its own.
    validateSegment(QStringLiteral("announcementId"), announcementId);
    return announcementReadsCollection(uid).doc(announcementId);
}

cloud::CollectionReference FirestorePathResolver::notificationInboxCollection(const QString &uid) const
{
    return userDoc(uid).collection(QStringLiteral("notification_inbox"));
}

cloud::DocumentReference FirestorePathResolver::notificationPreferencesDocument(const QString &uid) const
{
    // One fixed document per user, shared by all of that user's devices.
    return userDoc(uid).collection(QStringLiteral("notification_preferences")).doc(QStringLiteral("global"));
}

cloud::DocumentReference FirestorePathResolver::notificationTokenDocument(const QString &uid,
                                                                          const QString &token) const
{
    // The token itself is the document id, so the same token leads to the same document and
    // registering it again cannot create a second one. A token containing "/" is refused, not
    // escaped.
    validateSegment(QStringLiteral("token"), token);
    return userDoc(uid).collection(QStringLiteral("notification_tokens")).doc(token);
}

cloud::CollectionReference FirestorePathResolver::announcementsCollection() const
{
    return companyCollection(QStringLiteral("announcements"));
}

cloud::DocumentReference FirestorePathResolver::appConfigDocument() const
{
    // Collection and document in one literal. It does not go through validateSegment, which would
    // refuse the "/".
    return companyDoc(QStringLiteral("app_config/global"));
}

cloud::DocumentReference FirestorePathResolver::offerArchiveEmailConfigDocument() const
{
    return companyDoc(QStringLiteral("offer_archive_config/settings"));
}

cloud::DocumentReference FirestorePathResolver::offerCompanyProfileDocument() const
{
    return companyDoc(QStringLiteral("offer_company_profile/settings"));
}

cloud::DocumentReference FirestorePathResolver::productRootDocument() const
{
    // The document above everything that rootDoc() and rootCollection() reach; the prefix here
    // must stay the same as theirs.
    return firestore_.doc(join({kCompanies, companyId_, productId_, kRoot}));
}

cloud::DocumentReference FirestorePathResolver::organizationSettingsDocument() const
{
    // For "acme" and "modular_tank" this is
    // "companies/acme/modular_tank/root/organization_settings/global".
    return rootDoc(QStringLiteral("organization_settings/global"));
}

cloud::CollectionReference FirestorePathResolver::offersCollection() const
{
    return rootCollection(QStringLiteral("offers"));
}

cloud::CollectionReference FirestorePathResolver::discountRequestsCollection() const
{
    return rootCollection(QStringLiteral("discount_requests"));
}

cloud::CollectionReference FirestorePathResolver::ordersCollection() const
{
    return rootCollection(QStringLiteral("orders"));
}

cloud::CollectionReference FirestorePathResolver::orderRevisionsCollection() const
{
    return rootCollection(QStringLiteral("order_revisions"));
}

cloud::CollectionReference FirestorePathResolver::financialRecordsCollection() const
{
    return rootCollection(QStringLiteral("financial_records"));
}

cloud::DocumentReference FirestorePathResolver::workOrderCounterDocument() const
{
    // Lies below the product root, so each pair of company and product has a counter of its own.
    return rootDoc(QStringLiteral("counters/work_order_number"));
}

cloud::CollectionReference FirestorePathResolver::configuratorTemplatesCollection() const
{
    return rootCollection(QStringLiteral("configurator_templates"));
}

cloud::CollectionReference FirestorePathResolver::reportRollupsCollection() const
{
    return rootCollection(QStringLiteral("report_rollups"));
}

cloud::CollectionReference FirestorePathResolver::assemblyReservationsCollection() const
{
    return rootCollection(QStringLiteral("assembly_reservations"));
}

cloud::CollectionReference FirestorePathResolver::globalUsersCollection() const
{
    // Outside "companies": the path contains neither the company nor the product, so resolvers for
    // different tenants on the same store reach the same collection.
    return firestore_.collection(QStringLiteral("global_users"));
}

cloud::DocumentReference FirestorePathResolver::globalUserDocument(const QString &authUid) const
{
    // Does not pass through userDoc(), so the id needs its own check.
    validateSegment(QStringLiteral("authUid"), authUid);
    return globalUsersCollection().doc(authUid);
}

cloud::DocumentReference FirestorePathResolver::companyDoc(const QString &relativePath) const
{
    // relativePath must have an even number of segments to name a document: "app_config/global"
    // makes four in all. That is not checked here.
    return firestore_.doc(join({kCompanies, companyId_, relativePath}));
}

cloud::CollectionReference FirestorePathResolver::companyCollection(const QString &relativePath) const
{
    // Here the number must be odd: "users" makes three segments in all.
    return firestore_.collection(join({kCompanies, companyId_, relativePath}));
}

cloud::DocumentReference FirestorePathResolver::userDoc(const QString &uid) const
{
    // Every path below a user is built from this document, so this one check covers the uid for
    // all of them.
    validateSegment(QStringLiteral("uid"), uid);
    return usersCollection().doc(uid);
}

cloud::DocumentReference FirestorePathResolver::rootDoc(const QString &relativePath) const
{
    // Four segments come first, so relativePath again needs an even number:
    // "counters/work_order_number" makes six.
    return firestore_.doc(join({kCompanies, companyId_, productId_, kRoot, relativePath}));
}

cloud::CollectionReference FirestorePathResolver::rootCollection(const QString &relativePath) const
{
    // An odd number is needed here: "offers" makes "companies/acme/modular_tank/root/offers", five
    // segments. Leaving out the product or root would point at another branch of the tree.
    return firestore_.collection(join({kCompanies, companyId_, productId_, kRoot, relativePath}));
}

} // namespace core
