/*
 * Serves two callable functions, one that stores a new offer and one that changes the price of a
 * stored offer, judging both by the firm's own settings. Each call first decodes its arguments,
 * then settles who is calling from the account and the firm's user record, loads the firm's
 * settings, and only then opens a transaction. Reads through `request.callerStore` test what the
 * caller may see, while the writes go through `request.store`. Inside a transaction every read
 * comes before the first write. An ordinary offer and a renumbered one take a number only when no
 * offer document and no claim document holds it. Refusals leave through `fail`.
 */
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/features_namespace.h"
#include "features/offers/backend/offer_function_caller.h"

#include "core/utils/installation_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/global_user.h"
#include "core/models/organization_settings_firestore.h"
#include "core/utils/app_clock.h"
#include "core/utils/invalid_argument_error.h"
#include "features/offers/backend/offer_price_check.h"
#include "features/offers/domain/offer_date_text.h"
#include "features/offers/domain/offer_number_generator.h"
#include "features/offers/domain/revision_offer_write_guard.h"

#include <QDebug>

#include <algorithm>
#include <optional>

namespace features::offers {

namespace {

// A number is taken again only when another offer took it in the same millisecond; a run of
// this many taken numbers means something else is wrong.
constexpr int kMaxNumberAttempts = 64;

const QString kOfferNumber = QStringLiteral("offerNumber");
const QString kOfferId = QStringLiteral("offerId");

// Callers rely on this never returning: after a failed test they go straight on to use the value,
// and `tenantOf` has no return statement after it.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// An explicit null counts as missing, so both give a null pointer. The result points into `data`,
// which must outlive it.
const cloud::Value *argument(const cloud::MapValue &data, const QString &key)
{
    const auto found = data.find(key);
    return found == data.end() || found->second.isNull() ? nullptr : &found->second;
}

// `required` tests presence only: an empty text counts as given and is returned. A missing
// optional text also comes back empty, so a caller that must tell the two apart has to ask
// `argument` first, as `decodePricing` does.
QString textArgument(const cloud::MapValue &data, const QString &key, bool required)
{
    const cloud::Value *value = argument(data, key);
    if (!value) {
        if (required)
            fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is missing.").arg(key));
        return {};
    }
    if (!value->isString())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be a text.").arg(key));
    return value->toString();
}

// There is no default: a missing number fails just like one of the wrong type. The range is not
// tested here; `assertFiguresSound` judges prices, discounts and amounts later.
double numberArgument(const cloud::MapValue &data, const QString &key)
{
    const cloud::Value *value = argument(data, key);
    if (!value || !value->isNumber())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be a number.").arg(key));
    return value->toDouble();
}

// A missing flag is false, but a value of another type, such as the text "true", fails the call
// rather than passing as false.
bool flagArgument(const cloud::MapValue &data, const QString &key)
{
    const cloud::Value *value = argument(data, key);
    if (!value)
        return false;
    if (!value->isBoolean())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be true or false.").arg(key));
    return value->toBool();
}

// Ids from the outside become parts of document paths, so each is checked before a path is built
// from it. The resolver's own exception is turned into the error code a calling client
// understands.
void requireSegment(const QString &name, const QString &value)
{
    try {
        core::FirestorePathResolver::validateSegment(name, value);
    } catch (const core::InvalidArgumentError &e) {
        fail(cloud::codes::kInvalidArgument, e.message());
    }
}

// The lenient counterpart of `flagArgument`, for stored records: a missing or non-boolean field
// reads as false, so a malformed user record grants no right.
bool flagOf(const cloud::DocumentSnapshot &doc, const char *key)
{
    const cloud::Value value = doc.get(QString::fromLatin1(key));
    return value.isBoolean() && value.toBool();
}

// Who is calling, in which firm, with which rights, as the firm's own records say.
struct Caller {
    // Taken from the authenticated request, not from the call's arguments, so it can be compared
    // with the name an offer carries and written as the author of an edit.
    QString uid;
    QString companyId;
    QString productId;
    // Lifts the price floor, the rule that offers are made in one's own name, and the limits in
    // `mayEditPricing`. It does not lift `assertFiguresSound`.
    bool managerOrRoot = false;
    bool createQuotes = false;
    bool createOrders = false;
};

// Runs in two steps: the account gives the firm and product, then the user record inside that firm
// gives the rights. The company id is checked between them because it becomes part of the second
// path.
QCoro::Task<Caller> callerOf(cloud::CallableRequest request)
{
    const std::optional<core::GlobalUser> user = co_await activeCallerAccount(request);
    requireSegment(QStringLiteral("companyId"), user->companyId());
    // Read as the caller: the rules let only the firm's members read its user records.
    const cloud::DocumentSnapshot member =
        co_await request.callerStore.doc(QStringLiteral("companies/%1/users/%2").arg(user->companyId(), request.caller.uid)).get();
    if (!member.exists())
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller belongs to no firm."));
    // An empty installation address must match nobody, hence the explicit test. Only the caller's
    // address is trimmed and lower-cased here; the installation's is compared as it stands.
    const QString rootAddress = core::InstallationSettings::current().rootAdministratorEmail;
    // As in the access rules: the address names the root only once its holder has proved it.
    const bool rootByAddress = request.caller.emailVerified && !rootAddress.isEmpty()
        && request.caller.email.trimmed().toLower() == rootAddress;
    Caller caller;
    caller.uid = request.caller.uid;
    caller.companyId = user->companyId();
    caller.productId = user->productId();
    caller.managerOrRoot = rootByAddress || flagOf(member, "isManager") || flagOf(member, "isRoot");
    caller.createQuotes = flagOf(member, "createQuotes");
    caller.createOrders = flagOf(member, "createOrders");
    co_return caller;
}

// The ids come from the caller's account and not from the arguments, so unusable ones are reported
// as a lack of permission, not as an invalid argument. The resolver is built on `request.store`,
// so what is read or written through it does not go through the caller's store.
core::FirestorePathResolver tenantOf(const cloud::CallableRequest &request, const Caller &caller)
{
    try {
        return core::FirestorePathResolver(request.store, caller.companyId, caller.productId);
    } catch (const core::InvalidArgumentError &) {
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller belongs to no firm."));
    }
}

// The number itself is the document id, so one number can have one claim at most, and a
// transaction can test for it with a single read. Claims are needed because a renumbered offer
// keeps its old document id, which leaves no offer document under its new number.
cloud::DocumentReference numberClaim(const core::FirestorePathResolver &tenant, const QString &number)
{
    return tenant.productRootDocument().collection(QStringLiteral("offer_number_claims")).doc(number);
}

// The clock counts microseconds and the date takes milliseconds, so the division drops the rest:
// 1500999 microseconds become 1500 milliseconds.
QString nowText()
{
    return OfferDateText::format(QDateTime::fromMSecsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000, Qt::LocalTime));
}

// Staff are held to the floor; managers and the root are not.
void assertPriceAllowed(const Caller &caller, const Offer &offer, const core::OrganizationSettings &firm,
                        std::optional<double> grantedUnitTl = std::nullopt)
{
    // Comes before the exemption, so a manager's offer with impossible figures is refused too.
    OfferPriceCheck::assertFiguresSound(offer, firm);
    if (caller.managerOrRoot)
        return;
    double floorTl = OfferPriceCheck::staffUnitFloorTl(offer, firm);
    // A grant can only lower the floor. With a floor of 1000 lira, a granted 900 makes it 900,
    // while a granted 1200 leaves it at 1000.
    if (grantedUnitTl)
        floorTl = std::min(floorTl, *grantedUnitTl);
    // Both sides of the comparison are in lira. The offer goes along to `reachesFloor` because the
    // allowance for rounding depends on its currency.
    const double unitTl = OfferPriceCheck::unitPriceTl(offer, firm);
    if (!OfferPriceCheck::reachesFloor(offer, firm, unitTl, floorTl)) {
        qDebug().noquote() << "Offer price below the staff floor refused:" << unitTl << "<" << floorTl;
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("The price is below the lowest price staff may give."));
    }
}

// The id must stand inside the offer map, where it serves as both document id and first number.
// Whatever exception the offer model throws while reading the map becomes an invalid argument.
Offer readOffer(const cloud::MapValue &data)
{
    const QString id = textArgument(data, QStringLiteral("id"), true);
    requireSegment(QStringLiteral("id"), id);
    try {
        return Offer::fromFirestore(id, data);
    } catch (const std::exception &) {
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"offer\" is not a readable offer."));
    }
}

// The claim is stored under the new number, while `offerId` holds the document id of the offer
// that took it. If offer A is renumbered to B, claim B names A.
cloud::MapValue claimData(const QString &offerId, const QString &uid)
{
    return {{kOfferId, offerId}, {QStringLiteral("claimedByUserId"), uid}, {QStringLiteral("claimedAt"), cloud::FieldValue::serverTimestamp()}};
}

cloud::MapValue requestOfferIdField(const QString &offerId)
{
    return {{kOfferId, offerId}};
}

// One try of an ordinary offer under `offer.id`: written only when neither an offer nor a
// renumbered offer's claim holds that number. The caller's pending request raised for the offer
// under its first number follows it to this one, in the same commit.
QCoro::Task<bool> stageCreate(cloud::Transaction &tx, cloud::DocumentReference target, cloud::DocumentReference claim,
                              std::optional<cloud::DocumentReference> request, Offer offer, QString firstNumber, QString uid)
{
    // A Firestore transaction must finish its reads before it writes, so the request is fetched
    // here even though it matters only when the number has changed.
    const cloud::DocumentSnapshot existing = co_await tx.get(target);
    const cloud::DocumentSnapshot claimed = co_await tx.get(claim);
    std::optional<cloud::DocumentSnapshot> requestDoc;
    if (request)
        requestDoc = co_await tx.get(*request);
    // False means that the number is taken and nothing was written; `createOffer` then tries the
    // next one.
    if (existing.exists() || claimed.exists())
        co_return false;
    tx.set(target, offer.toFirestore());
    // The request is moved only if the offer got another number and the request is the caller's
    // own, still pending and raised for the first number. If one of these fails, the request stays
    // as it is and the offer is stored all the same.
    if (requestDoc && requestDoc->exists() && offer.id != firstNumber && requestDoc->get(QStringLiteral("requestedByUserId")).toString() == uid
        && requestDoc->get(kOfferId).toString() == firstNumber && requestDoc->get(QStringLiteral("status")).toString() == QLatin1String("pending")) {
        tx.update(*request, requestOfferIdField(offer.id));
    }
    co_return true;
}

QCoro::Task<bool> tryCreate(cloud::DocumentStore store, cloud::DocumentReference target, cloud::DocumentReference claim,
                            std::optional<cloud::DocumentReference> request, Offer offer, QString firstNumber, QString uid)
{
    // The lambda is a plain function that hands copies to the coroutine, so the coroutine's frame
    // does not depend on the lambda's captures. A repeated run would start from the same values.
    QCoro::Task<bool> committed =
        store.runTransaction<bool>([target, claim, request, offer, firstNumber, uid](cloud::Transaction &tx) -> QCoro::Task<bool> {
            return stageCreate(tx, target, claim, request, offer, firstNumber, uid);
        });
    const bool stored = co_await committed;
    co_return stored;
}

// A revision offer keeps the number of its chain: it replaces only a revision offer of the same
// order (or of a grouped one), never anything else.
QCoro::Task<void> stageRevision(cloud::Transaction &tx, cloud::DocumentReference target, Offer offer, QStringList groupedOrderIds)
{
    const cloud::DocumentSnapshot existing = co_await tx.get(target);
    std::optional<Offer> stored;
    // `stored` stays empty when no document has the number. A document that cannot be read is
    // refused rather than overwritten, because the guard could not tell whose it is.
    if (existing.exists()) {
        try {
            stored = Offer::fromDocument(existing);
        } catch (const std::exception &) {
            fail(cloud::codes::kAlreadyExists, QStringLiteral("The number is held by an offer that cannot be read."));
        }
    }
    try {
        RevisionOfferWriteGuard::assertCompatible(stored, groupedOrderIds, offer.linkedOrderId.value_or(QString()));
    } catch (const std::exception &) {
        fail(cloud::codes::kAlreadyExists, QStringLiteral("The revision number is held by another offer."));
    }
    tx.set(target, offer.toFirestore());
}

// A missing list is an empty one, but a single entry that is not a text fails the whole call; none
// is skipped.
QStringList textList(const cloud::MapValue &data, const QString &key)
{
    QStringList texts;
    const cloud::Value *value = argument(data, key);
    if (!value)
        return texts;
    if (!value->isArray())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be a list of texts.").arg(key));
    for (const cloud::Value &entry : value->toArray()) {
        if (!entry.isString())
            fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be a list of texts.").arg(key));
        texts << entry.toString();
    }
    return texts;
}

// The client must take the number from this answer, since an ordinary offer may have been stored
// under a later one than it sent.
cloud::MapValue createdAnswer(const Offer &offer)
{
    return {{kOfferId, offer.id}, {kOfferNumber, offer.offerNumber}};
}

QCoro::Task<cloud::MapValue> createOffer(cloud::CallableRequest request)
{
    // The arguments are all decoded before the first `co_await`, so a malformed call is refused
    // without touching the store. The pointer stays valid because `request` is held by value in
    // the coroutine.
    const cloud::Value *offerArgument = argument(request.data, QStringLiteral("offer"));
    if (!offerArgument || !offerArgument->isMap())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"offer\" must be a map."));
    Offer offer = readOffer(offerArgument->toMap());
    const QString requestId = textArgument(request.data, QStringLiteral("discountRequestId"), false);
    if (!requestId.isEmpty())
        requireSegment(QStringLiteral("discountRequestId"), requestId);
    const QStringList groupedOrderIds = textList(request.data, QStringLiteral("groupedOrderIds"));

    const Caller caller = co_await callerOf(request);
    if (!caller.managerOrRoot) {
        // Anyone else makes offers in its own name, with the right to quote (or, for the revision
        // offers of order revisions, to make orders).
        if (offer.createdByUserId.value_or(QString()) != caller.uid)
            fail(cloud::codes::kPermissionDenied, QStringLiteral("Offers are made in the caller's own name."));
        if (!caller.createQuotes && !(offer.isRevision && caller.createOrders))
            fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller may not make offers."));
    }
    const core::FirestorePathResolver tenant = tenantOf(request, caller);
    const core::OrganizationSettings firm = co_await firmSettings(tenant);
    // What the firm's settings give is the firm's to say: the payment type's adjustment by its
    // label, the tank's volume and thicknesses.
    offer.paymentTypeAdjustmentPercent = OfferPriceCheck::paymentAdjustmentPercent(offer.paymentType, firm);
    // Must run before the price check, which reads the offer: the floor is to be worked out from
    // the firm's figures and not from the ones that were sent. A new offer has no granted price,
    // so staff meet the plain floor.
    OfferPriceCheck::deriveTankFigures(offer, firm);
    assertPriceAllowed(caller, offer, firm);

    // What only later steps write never comes with a new offer.
    offer.offerNumber = offer.id;
    offer.archiveEmailSentAt.reset();
    offer.lastEditedAt.reset();
    offer.lastEditedByUserId.reset();
    offer.lastEditReason.reset();
    offer.hasActiveOrder = false;

    const cloud::CollectionReference offers = tenant.offersCollection();
    if (offer.isRevision) {
        // A revision offer gets a single try. Its number is fixed, so a clash ends the call
        // instead of moving on to the next number, and the discount request id plays no part here.
        const cloud::DocumentReference target = offers.doc(offer.id);
        // A revision offer stored under this number is replaced only by who sees it.
        co_await request.callerStore.doc(target.path()).get();
        QCoro::Task<void> committed = request.store.runTransaction<void>([target, offer, groupedOrderIds](cloud::Transaction &tx) {
            return stageRevision(tx, target, offer, groupedOrderIds);
        });
        co_await committed;
        co_return createdAnswer(offer);
    }

    std::optional<cloud::DocumentReference> requestDoc;
    if (!requestId.isEmpty())
        requestDoc = tenant.discountRequestsCollection().doc(requestId);
    // `offer.id` moves on in the loop, but the discount request still names the number the client
    // chose, so that one is kept for the comparison in `stageCreate`.
    const QString firstNumber = offer.id;
    // Each try is a transaction of its own. If the first number is taken, try 0 gives false and
    // try 1 uses the number after it; after try 63 the call is aborted. An exception from a try
    // ends the loop at once.
    for (int attempt = 0; attempt < kMaxNumberAttempts; ++attempt) {
        const bool stored = co_await tryCreate(request.store, offers.doc(offer.id), numberClaim(tenant, offer.id), requestDoc, offer,
                                               firstNumber, caller.uid);
        if (stored) {
            if (offer.id != firstNumber)
                qDebug().noquote() << QStringLiteral("Offer number %1 was taken; stored as %2").arg(firstNumber, offer.id);
            co_return createdAnswer(offer);
        }
        // Id and number change together: the id picks the document and the claim to test, and the
        // number is stored in the offer.
        const QString next = OfferNumberGenerator::nextAfter(offer.id);
        offer.id = next;
        offer.offerNumber = next;
    }
    fail(cloud::codes::kAborted, QStringLiteral("No free offer number was found."));
}

// ---- repricing ----------------------------------------------------------------------------------

// The fields a pricing edit writes; everything else of the stored offer stays as it is.
const QStringList &pricingKeys()
{
    // The answer to a pricing edit carries the whole updated offer, but only these fields are
    // stored. A field that the edit changes and this list lacks would show in the answer and be
    // lost in the document.
    static const QStringList keys = {
        QStringLiteral("currency"), QStringLiteral("priceExclVat"), QStringLiteral("priceInclVat"), QStringLiteral("isShippingExcluded"),
        QStringLiteral("isAssemblyExcluded"), QStringLiteral("paymentType"), QStringLiteral("paymentTypeAdjustmentPercent"),
        QStringLiteral("exchangeRate"), QStringLiteral("discountPercent"), QStringLiteral("discountAmountInclVat"),
        QStringLiteral("additionalMarginPercent"), QStringLiteral("additionalAmountInclVat"),
        QStringLiteral("revisionOperationalCostInclVat"), QStringLiteral("lastEditedAt"), QStringLiteral("lastEditedByUserId"),
        QStringLiteral("lastEditReason")};
    return keys;
}

// The pricing fields as the offer's document form writes them; a field the form leaves out
// (a zero discount, a lira offer's rate) is removed from the stored document.
cloud::MapValue pricingFields(const Offer &updated, bool renumbered)
{
    const cloud::MapValue document = updated.toFirestore();
    cloud::MapValue fields;
    QStringList keys = pricingKeys();
    if (renumbered)
        keys << kOfferNumber;
    for (const QString &key : keys) {
        const auto found = document.find(key);
        // An update leaves unnamed fields alone, so a field absent from the form has to be deleted
        // by name. If a stored discount of 5 becomes 0, the form omits it; skipping the key would
        // leave the 5 in place.
        fields[key] = found == document.end() ? cloud::FieldValue::deleteField() : found->second;
    }
    return fields;
}

// `hasActiveOrder` is the result of the search in `offerHasActiveOrder`, not the offer's own
// field. For managers and the root it is never searched, which is harmless because they are let
// through before it is read.
bool mayEditPricing(const Caller &caller, const Offer &stored, bool hasActiveOrder)
{
    if (caller.managerOrRoot)
        return true;
    // Settles revision offers completely: for them neither an active order nor missing module
    // counts keeps staff from editing.
    if (stored.isRevision)
        return caller.createQuotes || caller.createOrders;
    // Once an order stands on the offer its price is the order's too: only a manager or the root
    // moves it then. A legacy offer (no module counts) has no price that can be worked out again.
    return caller.createQuotes && stored.hasModuleConfiguration && !hasActiveOrder;
}

// Whether an order that is not cancelled names the offer, as made from it or as the offer in force.
QCoro::Task<bool> offerHasActiveOrder(core::FirestorePathResolver tenant, QString offerId)
{
    // The two fields are searched one after the other, and the first order that is not cancelled
    // ends the search. Any status other than "cancelled" counts as active.
    for (const QString &field : {QStringLiteral("sourceOfferId"), QStringLiteral("activeSourceOfferId")}) {
        const cloud::QuerySnapshot orders = co_await tenant.ordersCollection().whereEqualTo(field, offerId).get();
        for (const cloud::DocumentSnapshot &order : orders.docs()) {
            if (order.get(QStringLiteral("status")).toString() != QLatin1String("cancelled"))
                co_return true;
        }
    }
    co_return false;
}

// Whether a discount request of the offer was completed by a manager or the root: the price
// they set is then one staff may keep.
QCoro::Task<bool> grantedByCompletedRequest(core::FirestorePathResolver tenant, QString offerId)
{
    const cloud::QuerySnapshot requests =
        co_await tenant.discountRequestsCollection().whereEqualTo(kOfferId, offerId).get();
    for (const cloud::DocumentSnapshot &request : requests.docs()) {
        if (request.get(QStringLiteral("status")).toString() != QLatin1String("completed"))
            continue;
        // The id becomes a path segment below. An empty one names no document and one with a slash
        // would name a different path, so such a request is passed over and the next one is tried.
        const QString answerer = request.get(QStringLiteral("completedByUserId")).toString();
        if (answerer.isEmpty() || answerer.contains(QLatin1Char('/')))
            continue;
        // The rights are read as they stand now: a request completed by someone who has since lost
        // both flags grants nothing. Only the flags in the record count here, not the verified
        // address that `callerOf` also accepts.
        const cloud::DocumentSnapshot user = co_await tenant.usersCollection().doc(answerer).get();
        if (user.exists() && (flagOf(user, "isManager") || flagOf(user, "isRoot")))
            co_return true;
    }
    co_return false;
}

// What a repricing needs besides the stored offer, gathered before the transaction opens and then
// shared with it as read-only.
struct RepriceInput {
    Caller caller;
    core::OrganizationSettings firm;
    Offer::PricingUpdate update;
    bool renumber = false;
    // This and `hasActiveOrder` are looked up only for staff and stay false for managers and the
    // root, whose edits do not depend on them.
    bool granted = false;
    bool hasActiveOrder = false;
};

// Made outside the coroutine: GCC 12 mislays brace-initialised aggregates in coroutine frames.
std::shared_ptr<RepriceInput> newRepriceInput()
{
    // The values are matched by position, so their order must follow the fields of `RepriceInput`;
    // the three flags share a type, and the compiler would not notice a swap.
    return std::make_shared<RepriceInput>(RepriceInput{Caller{}, core::OrganizationSettings::defaults(), Offer::PricingUpdate{}, false, false, false});
}

QCoro::Task<Offer> stageReprice(cloud::Transaction &tx, core::FirestorePathResolver tenant, cloud::DocumentReference target,
                                std::shared_ptr<const RepriceInput> input)
{
    // The offer is read again inside the transaction, so that the rights, the granted price and
    // the new figures are all judged on the same document the update is applied to.
    const cloud::DocumentSnapshot doc = co_await tx.get(target);
    if (!doc.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("The offer is not there."));
    std::optional<Offer> read;
    try {
        read = Offer::fromDocument(doc);
    } catch (const std::exception &) {
        read.reset();
    }
    if (!read)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The stored offer cannot be read."));
    const Offer stored = *read;
    if (!mayEditPricing(input->caller, stored, input->hasActiveOrder))
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller may not change this offer's price."));

    // A copy, because the input is shared and read-only. The adjustment, the time and the author
    // of the edit are set here, whatever the client sent.
    Offer::PricingUpdate update = input->update;
    update.paymentTypeAdjustmentPercent = OfferPriceCheck::paymentAdjustmentPercent(update.paymentType, input->firm);
    update.lastEditedAt = OfferDateText::parse(nowText());
    update.lastEditedByUserId = input->caller.uid;
    // Gives a new offer and leaves `stored` untouched, which is still needed below for the price
    // before the edit.
    Offer updated = stored.withUpdatedPricing(update);
    std::optional<double> grantedUnitTl;
    // The granted price is the one stored now, at the firm's rate. With a floor of 1000 and a
    // stored 900, staff may go down to 900; once they raise the price to 950, a later edit is held
    // to 950.
    if (input->granted)
        grantedUnitTl = OfferPriceCheck::unitPriceTl(stored, input->firm);
    assertPriceAllowed(input->caller, updated, input->firm, grantedUnitTl);

    // A fresh number for a fulfilled request: free of offers and of other renumbered offers' claims.
    std::optional<cloud::DocumentReference> claim;
    if (input->renumber) {
        // The search starts after the offer's current number, which can differ from its document
        // id if it was renumbered before. The loop reads up to 64 candidates and writes nothing,
        // so the writes can still follow. `number` moves on only when a candidate is taken, so it
        // matches `claim` when the loop ends.
        QString number = OfferNumberGenerator::nextAfter(stored.offerNumber);
        for (int attempt = 0; attempt < kMaxNumberAttempts && !claim; ++attempt) {
            const cloud::DocumentSnapshot offerThere = co_await tx.get(tenant.offersCollection().doc(number));
            const cloud::DocumentReference candidate = numberClaim(tenant, number);
            const cloud::DocumentSnapshot claimThere = co_await tx.get(candidate);
            if (!offerThere.exists() && !claimThere.exists())
                claim = candidate;
            else
                number = OfferNumberGenerator::nextAfter(number);
        }
        if (!claim)
            fail(cloud::codes::kAborted, QStringLiteral("No free offer number was found."));
        updated = updated.withRenumberedOfferNumber(number);
    }
    // The update goes to the same document even when the number changes, so references to the
    // offer's id keep working. The claim is written in the same commit, so the new number is never
    // stored without it.
    tx.update(target, pricingFields(updated, input->renumber));
    if (claim)
        tx.set(*claim, claimData(stored.id, input->caller.uid));
    co_return updated;
}

cloud::MapValue repricedAnswer(const Offer &offer)
{
    return {{QStringLiteral("offer"), cloud::Value(offer.toFirestore())}};
}

QCoro::Task<cloud::MapValue> updateOfferPricing(cloud::CallableRequest request)
{
    const QString offerId = textArgument(request.data, kOfferId, true);
    requireSegment(kOfferId, offerId);
    const cloud::Value *pricing = argument(request.data, QStringLiteral("pricing"));
    if (!pricing || !pricing->isMap())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pricing\" must be a map."));
    // Filled step by step across the awaits below and not changed once it is handed to the
    // transaction.
    const std::shared_ptr<RepriceInput> input = newRepriceInput();
    input->update = OfferPricingFunctions::decodePricing(pricing->toMap());
    input->renumber = flagArgument(request.data, QStringLiteral("renumber"));

    input->caller = co_await callerOf(request);
    const core::FirestorePathResolver tenant = tenantOf(request, input->caller);
    const cloud::DocumentReference target = tenant.offersCollection().doc(offerId);
    // The offers rule decides whether the caller sees this offer at all.
    const cloud::DocumentSnapshot seen = co_await request.callerStore.doc(target.path()).get();
    if (!seen.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("The offer is not there."));
    input->firm = co_await firmSettings(tenant);
    // Managers and the root pass the edit check and the floor without these two answers, so the
    // queries are spared for them.
    if (!input->caller.managerOrRoot) {
        input->granted = co_await grantedByCompletedRequest(tenant, offerId);
        input->hasActiveOrder = co_await offerHasActiveOrder(tenant, offerId);
    }

    std::shared_ptr<const RepriceInput> frozen = input;
    QCoro::Task<Offer> committed = request.store.runTransaction<Offer>([tenant, target, frozen](cloud::Transaction &tx) {
        return stageReprice(tx, tenant, target, frozen);
    });
    const Offer stored = co_await committed;
    co_return repricedAnswer(stored);
}

} // namespace

// Must use the same keys as `decodePricing`. The time and author of the edit are not sent, because
// the back end sets them itself.
cloud::MapValue OfferPricingFunctions::encodePricing(const Offer::PricingUpdate &u)
{
    cloud::MapValue pricing{
        {QStringLiteral("currency"), u.currency},
        {QStringLiteral("priceExclVat"), u.priceExclVat},
        {QStringLiteral("priceInclVat"), u.priceInclVat},
        {QStringLiteral("isShippingExcluded"), u.isShippingExcluded},
        {QStringLiteral("isAssemblyExcluded"), u.isAssemblyExcluded},
        {QStringLiteral("paymentType"), u.paymentType},
        {QStringLiteral("paymentTypeAdjustmentPercent"), u.paymentTypeAdjustmentPercent},
        {QStringLiteral("discountPercent"), u.discountPercent},
        {QStringLiteral("discountAmountInclVat"), u.discountAmountInclVat},
        {QStringLiteral("additionalMarginPercent"), u.additionalMarginPercent},
        {QStringLiteral("additionalAmountInclVat"), u.additionalAmountInclVat},
        {QStringLiteral("revisionOperationalCostInclVat"), u.revisionOperationalCostInclVat},
        {QStringLiteral("clearExchangeRate"), u.clearExchangeRate},
    };
    // An unset optional is left out of the map, which `decodePricing` reads back as unset.
    if (u.exchangeRate)
        pricing[QStringLiteral("exchangeRate")] = *u.exchangeRate;
    if (u.lastEditReason)
        pricing[QStringLiteral("lastEditReason")] = *u.lastEditReason;
    return pricing;
}

// The amounts and percentages are all required, so a client cannot leave one out and have it taken
// for zero. That includes the payment adjustment, although `stageReprice` replaces it with the
// firm's own.
Offer::PricingUpdate OfferPricingFunctions::decodePricing(const cloud::MapValue &pricing)
{
    Offer::PricingUpdate u;
    u.currency = textArgument(pricing, QStringLiteral("currency"), true);
    u.priceExclVat = numberArgument(pricing, QStringLiteral("priceExclVat"));
    u.priceInclVat = numberArgument(pricing, QStringLiteral("priceInclVat"));
    u.isShippingExcluded = flagArgument(pricing, QStringLiteral("isShippingExcluded"));
    u.isAssemblyExcluded = flagArgument(pricing, QStringLiteral("isAssemblyExcluded"));
    u.paymentType = textArgument(pricing, QStringLiteral("paymentType"), true);
    u.paymentTypeAdjustmentPercent = numberArgument(pricing, QStringLiteral("paymentTypeAdjustmentPercent"));
    u.discountPercent = numberArgument(pricing, QStringLiteral("discountPercent"));
    u.discountAmountInclVat = numberArgument(pricing, QStringLiteral("discountAmountInclVat"));
    u.additionalMarginPercent = numberArgument(pricing, QStringLiteral("additionalMarginPercent"));
    u.additionalAmountInclVat = numberArgument(pricing, QStringLiteral("additionalAmountInclVat"));
    u.revisionOperationalCostInclVat = numberArgument(pricing, QStringLiteral("revisionOperationalCostInclVat"));
    u.clearExchangeRate = flagArgument(pricing, QStringLiteral("clearExchangeRate"));
    // The presence test comes first because `numberArgument` fails on a missing value. A null rate
    // counts as missing and leaves the field unset.
    if (argument(pricing, QStringLiteral("exchangeRate")))
        u.exchangeRate = numberArgument(pricing, QStringLiteral("exchangeRate"));
    if (argument(pricing, QStringLiteral("lastEditReason")))
        u.lastEditReason = textArgument(pricing, QStringLiteral("lastEditReason"), false);
    return u;
}

// Both handlers are local to this source file, so the registry is the way for calls to reach them.
void OfferPricingFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kCreateOffer, &createOffer);
    registry.registerCallable(kUpdateOfferPricing, &updateOfferPricing);
}

} // namespace features::offers
