#include "features/reporting/backend/report_rollup_triggers.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "cloud/documents/write_batch.h"
#include "core/models/organization_settings_firestore.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/reporting/backend/report_rollup_revenue.h"
#include "features/reporting/domain/reporting_scoped_aggregator.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace features::reporting {

using offers::Offer;
using orders::FinancialRecord;
using orders::Order;

namespace {

// Raised whenever the rules below change what a rollup holds: the next start rebuilds every
// rollup that carries another version.
constexpr qint64 kRollupVersion = 1;

const QString kQueueCollection = QStringLiteral("report_rollup_queue");
const QString kQueueDocument = QStringLiteral("pending");
const QString kPeriodsField = QStringLiteral("periods");
// Attempts of a transaction that adds marks to a firm's queue document. Every batch of marking
// runs writes it, many times a second in a burst, and each rebuild clears its marks there: five
// attempts, the store's default, were often all lost on PostgreSQL storage, and the failed run
// waited a second and more for its retry, long after the burst's last write. The pauses between
// attempts grow to half a second.
constexpr int kQueueAttempts = 20;
// Starts of one run of a firm's rebuild whose commit is lost to a conflict (each with the
// store's attempts of that commit) before the run fails and waits for its retry.
constexpr int kRebuildStarts = 3;
const QString kVersionField = QStringLiteral("rollupVersion");
// The store's change sequence the records a rollup was computed from were at least as new as.
const QString kSourceSequenceField = QStringLiteral("sourceSequence");

const QString kOffersPattern = QStringLiteral("companies/{companyId}/{productId}/root/offers/{id}");
const QString kOrdersPattern = QStringLiteral("companies/{companyId}/{productId}/root/orders/{id}");
const QString kRecordsPattern = QStringLiteral("companies/{companyId}/{productId}/root/financial_records/{id}");
const QString kQueuePattern = QStringLiteral("companies/{companyId}/{productId}/root/report_rollup_queue/{id}");
const QString kSettingsPattern = QStringLiteral("companies/{companyId}/{productId}/root/organization_settings/{id}");

QString rootOf(const QString &companyId, const QString &productId)
{
    return QStringLiteral("companies/%1/%2/root").arg(companyId, productId);
}

// Brace-initialised maps stay out of coroutines: GCC 12 cannot keep their arrays in the frame.
cloud::MapValue queueFields(cloud::MapValue periods)
{
    cloud::MapValue fields;
    fields[kPeriodsField] = cloud::Value(std::move(periods));
    return fields;
}

cloud::DocumentReference queueDocument(const cloud::DocumentStore &store, const QString &root)
{
    return store.doc(root + QLatin1Char('/') + kQueueCollection + QLatin1Char('/') + kQueueDocument);
}

// The rollup ids of the week and the month an instant falls in.
using PeriodIds = std::set<QString>;

void addInstant(PeriodIds &ids, const cloud::Timestamp &instant)
{
    ids.insert(ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::week)));
    ids.insert(ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::month)));
}

void addInstant(PeriodIds &ids, const std::optional<cloud::Timestamp> &instant)
{
    if (instant)
        addInstant(ids, *instant);
}

void addInstant(PeriodIds &ids, const QDateTime &instant)
{
    if (instant.isValid())
        addInstant(ids, cloud::Timestamp::fromDateTime(instant));
}

// The period a rollup id names; none for an id that names none.
std::optional<ReportingPeriod> periodOf(const QString &id)
{
    const qsizetype cut = id.indexOf(QLatin1Char('_'));
    if (cut < 0)
        return std::nullopt;
    const QString kind = id.left(cut);
    const QString key = id.mid(cut + 1);
    QDate first;
    ReportingPeriodType type = ReportingPeriodType::week;
    if (kind == QLatin1String("month")) {
        type = ReportingPeriodType::month;
        first = QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    } else if (kind == QLatin1String("week")) {
        // The Monday of ISO week w of year y: the week of 4 January is week 1.
        const QStringList parts = key.split(QStringLiteral("-W"));
        bool yearOk = false;
        bool weekOk = false;
        const int year = parts.size() == 2 ? parts[0].toInt(&yearOk) : 0;
        const int week = parts.size() == 2 ? parts[1].toInt(&weekOk) : 0;
        if (!yearOk || !weekOk || week < 1 || week > 53)
            return std::nullopt;
        const QDate fourth(year, 1, 4);
        first = fourth.addDays(1 - fourth.dayOfWeek()).addDays(7 * (week - 1));
    } else {
        return std::nullopt;
    }
    if (!first.isValid())
        return std::nullopt;
    const ReportingPeriod period = ReportingPeriodResolver::resolve(ReportingPeriodResolver::istanbulStartOf(first), type);
    if (period.key != key)
        return std::nullopt;
    return period;
}

template<typename T, typename Decode>
std::optional<T> decoded(Decode decode)
{
    try {
        return decode();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Offer> offerOf(const QString &id, const cloud::MapValue &data)
{
    std::optional<Offer> offer = decoded<Offer>([&] { return Offer::fromFirestore(id, data); });
    // The stored instant itself, in UTC: a date in the machine's zone is converted through the
    // system's zone rules every time it is asked for, once per offer and count. The instant is
    // the same, so are the periods it falls in.
    if (offer && offer->date.isValid())
        offer->date = offer->date.toUTC();
    return offer;
}

std::optional<Order> orderOf(const QString &id, const cloud::MapValue &data)
{
    return decoded<Order>([&] { return orders::OrderJson::fromFirestore(id, data); });
}

std::optional<FinancialRecord> recordOf(const QString &id, const cloud::MapValue &data)
{
    return decoded<FinancialRecord>([&] { return FinancialRecord::fromFirestore(id, data); });
}

// Where an order's own dates put it: created, first approved, and each stage of its run in force
// entered.
void addOrderInstants(PeriodIds &ids, const Order &order)
{
    addInstant(ids, order.createdAt);
    addInstant(ids, order.approvedAt);
    for (const orders::OrderProductionStageEntry &entry : orders::OrderProductionStageResolver::activeRun(order).completedStages)
        addInstant(ids, entry.enteredAt);
}

QCoro::Task<std::optional<Offer>> readOffer(cloud::DocumentStore store, QString root, QString id)
{
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        co_return std::nullopt;
    QCoro::Task<cloud::DocumentSnapshot> reading = store.doc(root + QStringLiteral("/offers/") + id).get();
    const cloud::DocumentSnapshot doc = co_await reading;
    if (!doc.exists())
        co_return std::nullopt;
    co_return offerOf(id, doc.data());
}

// The periods in which the offer `id` is counted as converted: its chain's first offer's date.
QCoro::Task<void> addConvertedOfferDate(PeriodIds *ids, cloud::DocumentStore store, QString root, QString id)
{
    QCoro::Task<std::optional<Offer>> reading = readOffer(store, root, id);
    const std::optional<Offer> offer = co_await reading;
    if (!offer)
        co_return;
    addInstant(*ids, offer->date);
    const QString rootId = offer->rootOfferId.value_or(QString());
    if (rootId.isEmpty() || rootId == offer->id)
        co_return;
    QCoro::Task<std::optional<Offer>> readingRoot = readOffer(store, root, rootId);
    const std::optional<Offer> first = co_await readingRoot;
    if (first)
        addInstant(*ids, first->date);
}

QCoro::Task<void> addOrderPeriods(PeriodIds *ids, cloud::DocumentStore store, QString root, std::optional<Order> order)
{
    if (!order)
        co_return;
    addOrderInstants(*ids, *order);
    QStringList sources{order->sourceOfferId};
    if (order->activeSourceOfferId)
        sources << *order->activeSourceOfferId;
    sources.removeDuplicates();
    for (const QString &source : sources) {
        QCoro::Task<void> adding = addConvertedOfferDate(ids, store, root, source);
        co_await adding;
    }
}

// The periods whose figures this write may change, from the record before and after it.
QCoro::Task<PeriodIds> touchedPeriods(const cloud::TriggerEvent &event, QString root)
{
    PeriodIds ids;
    const QString id = event.params.at(QStringLiteral("id"));
    std::vector<cloud::MapValue> sides;
    if (!event.deleted)
        sides.push_back(event.after);
    if (event.before)
        sides.push_back(*event.before);
    const bool isOffer = event.path.startsWith(root + QStringLiteral("/offers/"));
    const bool isOrder = event.path.startsWith(root + QStringLiteral("/orders/"));
    for (const cloud::MapValue &side : sides) {
        if (isOffer) {
            const std::optional<Offer> offer = offerOf(id, side);
            if (!offer)
                continue;
            addInstant(ids, offer->date);
            // A revision moves the conversion of its chain's first offer.
            if (offer->isRevision && offer->rootOfferId) {
                QCoro::Task<void> adding = addConvertedOfferDate(&ids, event.store, root, *offer->rootOfferId);
                co_await adding;
            }
        } else if (isOrder) {
            QCoro::Task<void> adding = addOrderPeriods(&ids, event.store, root, orderOf(id, side));
            co_await adding;
        } else {
            const std::optional<FinancialRecord> record = recordOf(id, side);
            if (!record)
                continue;
            addInstant(ids, record->approvedAt);
            // Revenue is booked in the order's first approval, which the order keeps.
            if (record->orderId.isEmpty() || record->orderId.contains(QLatin1Char('/')))
                continue;
            QCoro::Task<cloud::DocumentSnapshot> reading = event.store.doc(root + QStringLiteral("/orders/") + record->orderId).get();
            const cloud::DocumentSnapshot orderDoc = co_await reading;
            if (orderDoc.exists()) {
                const std::optional<Order> order = orderOf(record->orderId, orderDoc.data());
                if (order)
                    addInstant(ids, order->approvedAt);
            }
            // Or in its first record's approval, where that came first.
            if (record->revisionNumber != 0) {
                QCoro::Task<cloud::DocumentSnapshot> readingFirst =
                    event.store.doc(root + QStringLiteral("/financial_records/") + FinancialRecord::documentId(record->orderId, 0)).get();
                const cloud::DocumentSnapshot firstDoc = co_await readingFirst;
                if (firstDoc.exists()) {
                    if (const std::optional<FinancialRecord> first = recordOf(firstDoc.id(), firstDoc.data()))
                        addInstant(ids, first->approvedAt);
                }
            }
        }
    }
    co_return ids;
}

// Adds the periods to the firm's queue: each mark grows, so a rebuild that read an older mark
// knows that the period changed again after it looked.
QCoro::Task<void> markPeriods(cloud::DocumentStore store, QString root, PeriodIds ids)
{
    if (ids.empty())
        co_return;
    const cloud::DocumentReference queue = queueDocument(store, root);
    QCoro::Task<void> committed = store.runTransaction<void>([queue, ids](cloud::Transaction &transaction) -> QCoro::Task<void> {
        const cloud::DocumentSnapshot stored = co_await transaction.get(queue);
        cloud::MapValue periods;
        const cloud::Value held = stored.get(kPeriodsField);
        if (held.isMap())
            periods = held.toMap();
        for (const QString &id : ids) {
            const auto found = periods.find(id);
            const qint64 mark = found != periods.end() && found->second.isInteger() ? found->second.toInteger() : 0;
            periods[id] = cloud::Value(mark + 1);
        }
        transaction.set(queue, queueFields(std::move(periods)));
    }, kQueueAttempts);
    co_await committed;
}

// What a rebuild counts a period from, decoded, in the order a fresh read of the store gives:
// the records of the periods asked for and those their figures depend on (every record for a
// whole firm).
struct FirmRecords {
    RecordRefs<Offer> offers;
    RecordRefs<Order> orders;
    RecordRefs<FinancialRecord> records;
    ReportRollupRevenue::SettingsRates rates;
    // The store's change sequence the records are at least as new as, where its log tells one.
    std::optional<qint64> sequence;
};

struct Utf8Less {
    bool operator()(const QString &a, const QString &b) const { return cloud::compareUtf8Order(a, b) < 0; }
};

using Ids = std::set<QString, Utf8Less>;
// Records by id, in the order a fresh read gives them, where the firm keeps them decoded.
template<typename T>
using Filed = std::map<QString, const T *, Utf8Less>;
// Period id -> the records that count in it.
template<typename T>
using PeriodIndex = std::unordered_map<QString, Filed<T>>;
using Links = std::unordered_map<QString, std::set<QString>>;

// A firm's records as decoded when last read, current to the store's change `sequence`: every
// document written after it is named by the store's change log, so a rebuild reads and decodes
// again only those, not the whole firm. The records are indexed by the periods they count in
// and by the records they refer to, so a period is counted from its own records alone: neither
// a rebuild's reads nor its counting grow with the firm. The documents that cannot be decoded
// are kept too ("orders/o1"), to be counted in the log.
struct DecodedFirm {
    qint64 sequence = 0;
    std::map<QString, Offer, Utf8Less> offers;
    std::map<QString, Order, Utf8Less> orders;
    std::map<QString, FinancialRecord, Utf8Less> records;
    QSet<QString> unreadable;
    // Offers by their date, orders by creation, first approval and the stages of their run in
    // force, records by approval; each entry points at the record in the maps above (a copy of
    // the firm points its own at its own records: copyOf).
    PeriodIndex<Offer> offersIn;
    PeriodIndex<Order> ordersIn;
    PeriodIndex<FinancialRecord> recordsIn;
    // The offers of each chain by its first offer; the orders by each offer they name; the
    // records by their order.
    Links chainOf;
    Links ordersFrom;
    Links recordsOf;
    // The rollup fields last counted from exactly these records, by period id, and the settings
    // rates they were converted at. The marks of a burst's last writes arrive after the rebuild
    // that already read those writes; such a period is written from here, not counted again. Any
    // change of a record empties it; a run counting from a shared copy adds to it only what that
    // copy's records give.
    mutable std::map<QString, cloud::MapValue> counted;
    mutable std::optional<ReportRollupRevenue::SettingsRates> countedAt;
};

// Per store (its location) and firm root. Per thread: a store and the triggers that read it
// belong to the thread that opened it.
using DecodedFirms = std::map<std::pair<QString, QString>, std::shared_ptr<DecodedFirm>>;

DecodedFirms &decodedFirms()
{
    thread_local DecodedFirms firms;
    return firms;
}

// Takes `id` out of the entry under `key`, the entry with it once empty.
template<typename Map>
void unfile(Map &map, const QString &key, const QString &id)
{
    const auto found = map.find(key);
    if (found == map.end())
        return;
    found->second.erase(id);
    if (found->second.empty())
        map.erase(found);
}

void link(Links &links, const QString &key, const QString &id, bool add)
{
    if (key.isEmpty())
        return;
    if (add)
        links[key].insert(id);
    else
        unfile(links, key, id);
}

// Files `item`, kept under `id`, in each of `periods`, or takes it out.
template<typename T>
void place(PeriodIndex<T> &index, const PeriodIds &periods, const QString &id, const T &item, bool add)
{
    for (const QString &period : periods) {
        if (add)
            index[period].insert_or_assign(id, &item);
        else
            unfile(index, period, id);
    }
}

PeriodIds periodsOf(const Offer &offer)
{
    PeriodIds ids;
    addInstant(ids, offer.date);
    return ids;
}

PeriodIds periodsOf(const Order &order)
{
    PeriodIds ids;
    addOrderInstants(ids, order);
    return ids;
}

PeriodIds periodsOf(const FinancialRecord &record)
{
    PeriodIds ids;
    addInstant(ids, record.approvedAt);
    return ids;
}

void index(DecodedFirm &firm, const QString &id, const Offer &offer, bool add)
{
    place(firm.offersIn, periodsOf(offer), id, offer, add);
    link(firm.chainOf, offer.rootOfferId.value_or(QString()), offer.id, add);
}

void index(DecodedFirm &firm, const QString &id, const Order &order, bool add)
{
    place(firm.ordersIn, periodsOf(order), id, order, add);
    link(firm.ordersFrom, order.sourceOfferId, order.id, add);
    link(firm.ordersFrom, order.activeSourceOfferId.value_or(QString()), order.id, add);
}

void index(DecodedFirm &firm, const QString &id, const FinancialRecord &record, bool add)
{
    place(firm.recordsIn, periodsOf(record), id, record, add);
    link(firm.recordsOf, record.orderId, record.id, add);
}

template<typename T>
void replace(DecodedFirm &firm, std::map<QString, T, Utf8Less> &items, const QString &id, std::optional<T> item)
{
    const auto found = items.find(id);
    if (found != items.end()) {
        index(firm, id, found->second, false);
        items.erase(found);
    }
    if (item) {
        const auto kept = items.emplace(id, std::move(*item)).first;
        index(firm, id, kept->second, true);
    }
}

template<typename T>
void repoint(PeriodIndex<T> &index, const std::map<QString, T, Utf8Less> &items)
{
    for (auto &[period, filed] : index) {
        for (auto &[id, item] : filed)
            item = &items.at(id);
    }
}

// A copy of `firm` whose indexes point at its own records.
std::shared_ptr<DecodedFirm> copyOf(const DecodedFirm &firm)
{
    auto copy = std::make_shared<DecodedFirm>(firm);
    repoint(copy->offersIn, copy->offers);
    repoint(copy->ordersIn, copy->orders);
    repoint(copy->recordsIn, copy->records);
    return copy;
}

// The periods whose figures a change of the offer `id` from or to `offer` moves: its date, and
// the date of its chain's first offer, whose conversion it may decide.
void addOfferChange(PeriodIds &ids, const DecodedFirm &firm, const Offer &offer)
{
    addInstant(ids, offer.date);
    const QString root = offer.rootOfferId.value_or(QString());
    if (root.isEmpty() || root == offer.id)
        return;
    if (const auto found = firm.offers.find(root); found != firm.offers.end())
        addInstant(ids, found->second.date);
}

// The first approval of the order `id` by what the firm holds: the earlier of its own and its
// first record's.
std::optional<cloud::Timestamp> firstApprovalIn(const DecodedFirm &firm, const QString &orderId)
{
    std::optional<cloud::Timestamp> first;
    if (const auto order = firm.orders.find(orderId); order != firm.orders.end())
        first = order->second.approvedAt;
    if (const auto held = firm.recordsOf.find(orderId); held != firm.recordsOf.end()) {
        for (const QString &id : held->second) {
            const FinancialRecord &record = firm.records.at(id);
            if (record.revisionNumber == 0 && (!first || record.approvedAt < *first))
                first = record.approvedAt;
        }
    }
    return first;
}

void addOrderChange(PeriodIds &ids, const DecodedFirm &firm, const Order &order)
{
    addOrderInstants(ids, order);
    addInstant(ids, firstApprovalIn(firm, order.id));
    for (const QString &source : {order.sourceOfferId, order.activeSourceOfferId.value_or(QString())}) {
        if (const auto found = firm.offers.find(source); found != firm.offers.end())
            addOfferChange(ids, firm, found->second);
    }
}

void addRecordChange(PeriodIds &ids, const DecodedFirm &firm, const FinancialRecord &record)
{
    addInstant(ids, record.approvedAt);
    // Revenue is booked in the order's first approval.
    addInstant(ids, firstApprovalIn(firm, record.orderId));
}

// Decodes `data` (none: the document is gone) in the place of the record `path` names, and
// adds the periods the record counted in before and counts in now.
template<typename T, typename Decode, typename AddPeriods>
void decodeInto(DecodedFirm &firm, std::map<QString, T, Utf8Less> &items, const cloud::ResourcePath &path,
                const std::optional<cloud::MapValue> &data, Decode decode, AddPeriods addPeriods, PeriodIds &touched)
{
    const QString id = path.lastSegment();
    const QString named = path.parent().lastSegment() + QLatin1Char('/') + id;
    firm.counted.clear();
    std::optional<T> item;
    if (data)
        item = decode(id, *data);
    if (data && !item)
        firm.unreadable.insert(named);
    else
        firm.unreadable.remove(named);
    if (const auto found = items.find(id); found != items.end())
        addPeriods(touched, firm, found->second);
    replace(firm, items, id, std::move(item));
    if (const auto found = items.find(id); found != items.end())
        addPeriods(touched, firm, found->second);
}

// Reads and decodes every offer, order and financial record of the firm.
QCoro::Task<void> readWholeFirm(DecodedFirm *firm, cloud::DocumentStore store, QString root)
{
    QCoro::Task<cloud::QuerySnapshot> readingOffers = store.collection(root + QStringLiteral("/offers")).get();
    const cloud::QuerySnapshot offers = co_await readingOffers;
    QCoro::Task<cloud::QuerySnapshot> readingOrders = store.collection(root + QStringLiteral("/orders")).get();
    const cloud::QuerySnapshot orders = co_await readingOrders;
    QCoro::Task<cloud::QuerySnapshot> readingRecords = store.collection(root + QStringLiteral("/financial_records")).get();
    const cloud::QuerySnapshot records = co_await readingRecords;
    for (const cloud::DocumentSnapshot &doc : offers.docs()) {
        if (std::optional<Offer> offer = offerOf(doc.id(), doc.data()))
            replace(*firm, firm->offers, doc.id(), std::move(offer));
        else
            firm->unreadable.insert(QStringLiteral("offers/") + doc.id());
    }
    for (const cloud::DocumentSnapshot &doc : orders.docs()) {
        if (std::optional<Order> order = orderOf(doc.id(), doc.data()))
            replace(*firm, firm->orders, doc.id(), std::move(order));
        else
            firm->unreadable.insert(QStringLiteral("orders/") + doc.id());
    }
    for (const cloud::DocumentSnapshot &doc : records.docs()) {
        if (std::optional<FinancialRecord> record = recordOf(doc.id(), doc.data()))
            replace(*firm, firm->records, doc.id(), std::move(record));
        else
            firm->unreadable.insert(QStringLiteral("financial_records/") + doc.id());
    }
}

// Reads again the firm's documents written since it was decoded, adding to `touched` the
// periods each change moves; false when the store's log cannot tell which.
QCoro::Task<bool> readChanged(DecodedFirm *firm, cloud::DocumentStore store, QString root, PeriodIds *touched)
{
    const std::optional<qint64> latest = store.latestSequence();
    std::optional<cloud::DocumentStore::ChangeLog> changes = store.changesSince(firm->sequence);
    // A store whose log lags behind the number kept is another store at the same place.
    if (!latest || *latest < firm->sequence || !changes || !changes->complete)
        co_return false;
    const cloud::ResourcePath offers = cloud::ResourcePath::collection(root + QStringLiteral("/offers"));
    const cloud::ResourcePath orders = cloud::ResourcePath::collection(root + QStringLiteral("/orders"));
    const cloud::ResourcePath records = cloud::ResourcePath::collection(root + QStringLiteral("/financial_records"));
    // Each changed document once, as the log brought it where it did (its last entry holds it as
    // of `latest`); read one by one where it did not.
    const bool brought = changes->documents.size() == changes->paths.size();
    std::map<cloud::ResourcePath, std::optional<cloud::MapValue> *> changed;
    for (size_t i = 0; i < changes->paths.size(); ++i) {
        const cloud::ResourcePath &path = changes->paths[i];
        const cloud::ResourcePath parent = path.parent();
        if (parent == offers || parent == orders || parent == records)
            changed.insert_or_assign(path, brought ? &changes->documents[i] : nullptr);
    }
    for (const auto &[path, kept] : changed) {
        std::optional<cloud::MapValue> data;
        if (kept) {
            data = std::move(*kept);
        } else {
            QCoro::Task<cloud::DocumentSnapshot> reading = store.doc(path.toString()).get();
            const cloud::DocumentSnapshot doc = co_await reading;
            if (doc.exists())
                data = doc.data();
        }
        if (path.parent() == offers)
            decodeInto(*firm, firm->offers, path, data, offerOf, addOfferChange, *touched);
        else if (path.parent() == orders)
            decodeInto(*firm, firm->orders, path, data, orderOf, addOrderChange, *touched);
        else
            decodeInto(*firm, firm->records, path, data, recordOf, addRecordChange, *touched);
    }
    firm->sequence = changes->latest;
    co_return true;
}

// A firm as read now, with the periods its changes since the back end last read it moved
// (none after a fresh read: the marks name those).
struct ReadFirm {
    std::shared_ptr<const DecodedFirm> firm;
    ReportRollupRevenue::SettingsRates rates;
    std::optional<qint64> sequence;
    PeriodIds touched;
};

// The firm's records as stored now. In the back end's process the decoded records of the last
// read are brought up to date through the store's change log; elsewhere, and whenever the log
// cannot tell, the whole firm is read again.
QCoro::Task<ReadFirm> readFirm(cloud::DocumentStore store, QString root)
{
    const std::pair<QString, QString> key(store.databaseFile(), root);
    DecodedFirms &cache = decodedFirms();
    // Taken out while this run works on it: a run that overlaps finds none and reads on its own.
    // One that an earlier run still counts from is changed in a copy.
    std::shared_ptr<DecodedFirm> firm;
    bool current = false;
    PeriodIds touched;
    if (const auto found = cache.find(key); found != cache.end()) {
        firm = std::move(found->second);
        cache.erase(found);
        if (firm.use_count() > 1)
            firm = copyOf(*firm);
        QCoro::Task<bool> updating = readChanged(firm.get(), store, root, &touched);
        current = co_await updating;
    }
    if (!current) {
        firm = std::make_shared<DecodedFirm>();
        touched.clear();
        // The number before the reads: whatever is written while they run is read again next time.
        const std::optional<qint64> sequence = store.latestSequence();
        QCoro::Task<void> reading = readWholeFirm(firm.get(), store, root);
        co_await reading;
        if (sequence)
            firm->sequence = *sequence;
        current = sequence.has_value();
    }
    QCoro::Task<cloud::DocumentSnapshot> readingSettings = store.doc(root + QStringLiteral("/organization_settings/global")).get();
    const cloud::DocumentSnapshot settings = co_await readingSettings;

    // A record that cannot be read is left out and named in the log: one bad document must not
    // stop the firm's every report.
    if (!firm->unreadable.isEmpty())
        qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 records cannot be read and are left out").arg(root).arg(firm->unreadable.size());
    const core::OrganizationSettings organization = core::OrganizationSettingsFirestore::fromFirestore(settings.data());
    ReadFirm read{firm, {organization.usdRate(), organization.eurRate()}, current ? std::optional<qint64>(firm->sequence) : std::nullopt,
                  std::move(touched)};
    if (current)
        cache.insert_or_assign(key, std::move(firm));
    co_return read;
}

template<typename T>
RecordRefs<T> refsOf(const std::map<QString, T, Utf8Less> &items, const Ids &ids)
{
    RecordRefs<T> refs;
    refs.reserve(ids.size());
    for (const QString &id : ids) {
        if (const auto found = items.find(id); found != items.end())
            refs.push_back(&found->second);
    }
    return refs;
}

template<typename T>
RecordRefs<T> refsOf(const std::map<QString, T, Utf8Less> &items)
{
    RecordRefs<T> refs;
    refs.reserve(items.size());
    for (const auto &[id, item] : items)
        refs.push_back(&item);
    return refs;
}

void addIds(Ids &ids, const std::set<QString> &more)
{
    ids.insert(more.begin(), more.end());
}

// The records the figures of `periods` are counted from, where the firm keeps them; every record
// of the firm without them. Whatever the firm holds beyond them counts in none of those periods,
// so the figures are those of the whole firm. The offers dated in the periods come first, in the
// order of a fresh read, as the counts add them up; the other offers of their chains only tell
// which chains became orders and follow.
FirmRecords recordsFor(const ReadFirm &read, const std::optional<PeriodIds> &periods)
{
    const DecodedFirm &firm = *read.firm;
    if (!periods)
        return {refsOf(firm.offers), refsOf(firm.orders), refsOf(firm.records), read.rates, read.sequence};
    Filed<Offer> merged;
    const Filed<Offer> *dated = &merged;
    Ids orders;
    for (const QString &period : *periods) {
        if (const auto found = firm.offersIn.find(period); found != firm.offersIn.end()) {
            if (periods->size() == 1)
                dated = &found->second;
            else
                merged.insert(found->second.begin(), found->second.end());
        }
        if (const auto found = firm.ordersIn.find(period); found != firm.ordersIn.end()) {
            for (const auto &[id, order] : found->second)
                orders.insert(id);
        }
        if (const auto found = firm.recordsIn.find(period); found != firm.recordsIn.end()) {
            for (const auto &[id, record] : found->second)
                orders.insert(record->orderId);
        }
    }
    RecordRefs<Offer> offers;
    offers.reserve(dated->size());
    for (const auto &[id, offer] : *dated)
        offers.push_back(offer);
    // An offer of the periods is converted by an order of its chain, whenever that was made.
    Ids chained;
    const auto followChain = [&](const std::set<QString> &chain) {
        for (const QString &revision : chain) {
            if (!dated->count(revision))
                chained.insert(revision);
            if (const auto found = firm.ordersFrom.find(revision); found != firm.ordersFrom.end())
                addIds(orders, found->second);
        }
    };
    // From whichever side is smaller: a busy period holds far more offers than the firm has
    // orders and revised offers, and walking its offers once more cost a rebuild more than
    // counting them.
    if (firm.ordersFrom.size() + firm.chainOf.size() < dated->size()) {
        for (const auto &[id, named] : firm.ordersFrom) {
            if (dated->count(id))
                addIds(orders, named);
        }
        for (const auto &[root, chain] : firm.chainOf) {
            if (dated->count(root))
                followChain(chain);
        }
    } else {
        for (const auto &[id, offer] : *dated) {
            if (const auto found = firm.ordersFrom.find(id); found != firm.ordersFrom.end())
                addIds(orders, found->second);
            if (const auto chain = firm.chainOf.find(id); chain != firm.chainOf.end())
                followChain(chain->second);
        }
    }
    const RecordRefs<Offer> others = refsOf(firm.offers, chained);
    offers.insert(offers.end(), others.begin(), others.end());
    // An order is priced and dated by all of its records.
    Ids records;
    for (const QString &id : orders) {
        if (const auto found = firm.recordsOf.find(id); found != firm.recordsOf.end())
            addIds(records, found->second);
    }
    return {std::move(offers), refsOf(firm.orders, orders), refsOf(firm.records, records), read.rates, read.sequence};
}

// The figures of one period: counts by the same code the devices count with, over the records
// it is counted from, and the money that only the back end sees.
ReportingSummary summaryOf(const ReportingPeriod &period, const FirmRecords &firm, const ReportRollupRevenue::Figures &money)
{
    return ReportRollupRevenue::withFigures(ReportingScopedAggregator::aggregateEach(firm.offers, firm.orders, {period}).first(), money);
}

// `counts` is what ReportingScopedAggregator gives for the period.
cloud::MapValue rollupFields(const ReportingPeriod &period, const ReportingSummary &counts, const FirmRecords &firm,
                             const ReportRollupRevenue::Records &records)
{
    const ReportRollupRevenue::Figures money = ReportRollupRevenue::compute(firm.orders, records, period, firm.rates);
    cloud::MapValue fields = ReportRollupRevenue::withFigures(counts, money).toFirestore();
    fields[QStringLiteral("periodType")] = cloud::Value(period.type == ReportingPeriodType::month ? QStringLiteral("month") : QStringLiteral("week"));
    fields[QStringLiteral("periodKey")] = cloud::Value(period.key);
    fields[QStringLiteral("periodStart")] = cloud::Value(cloud::Timestamp::fromDateTime(period.start));
    fields[QStringLiteral("periodEnd")] = cloud::Value(cloud::Timestamp::fromDateTime(period.end));
    // Dollar and euro records without a rate of their own were converted at today's settings
    // rate; the count says how many, so the figure is not mistaken for a frozen one.
    fields[QStringLiteral("ordersAtSettingsRate")] = cloud::Value(money.ordersAtSettingsRate);
    fields[kVersionField] = cloud::Value(kRollupVersion);
    return fields;
}

// Every period any record of the firm counts in.
PeriodIds periodsOfFirm(const DecodedFirm &firm)
{
    PeriodIds ids;
    for (const auto &[period, records] : firm.offersIn)
        ids.insert(period);
    for (const auto &[period, records] : firm.ordersIn)
        ids.insert(period);
    for (const auto &[period, records] : firm.recordsIn)
        ids.insert(period);
    return ids;
}

using RollupWrites = std::vector<std::pair<cloud::DocumentReference, cloud::MapValue>>;

// The marks a rebuild saw, taken out of the firm's queue (`queue`, as read in the same
// transaction): a period marked again meanwhile keeps its newer mark and waits for the run that
// mark started.
void stageCleared(cloud::Transaction &transaction, const cloud::DocumentReference &queue, const cloud::DocumentSnapshot &stored,
                  const cloud::MapValue &seen)
{
    const cloud::Value now = stored.get(kPeriodsField);
    cloud::MapValue left;
    if (now.isMap())
        left = now.toMap();
    for (const auto &[id, mark] : seen) {
        const auto found = left.find(id);
        if (found != left.end() && found->second == mark)
            left.erase(found);
    }
    if (left.empty())
        transaction.deleteDocument(queue);
    else
        transaction.set(queue, queueFields(std::move(left)));
}

// The marks a rebuild covered, to be cleared with its last rollups.
struct SeenMarks {
    cloud::DocumentReference queue;
    cloud::MapValue seen;
};

// Each rollup is written only over one computed from records no newer than these: two servers
// rebuilding one firm at once never leave the older result over the newer one, whichever
// commits last. With `marks`, the marks are cleared in the same commit.
QCoro::Task<void> stageNewer(cloud::Transaction &transaction, std::shared_ptr<const RollupWrites> writes, qint64 sequence,
                             std::shared_ptr<const SeenMarks> marks)
{
    std::vector<bool> older;
    for (const auto &[rollup, fields] : *writes) {
        const cloud::DocumentSnapshot stored = co_await transaction.get(rollup);
        const cloud::Value storedSequence = stored.get(kSourceSequenceField);
        older.push_back(!storedSequence.isInteger() || storedSequence.toInteger() <= sequence);
    }
    std::optional<cloud::DocumentSnapshot> queued;
    if (marks)
        queued = co_await transaction.get(marks->queue);
    for (size_t i = 0; i < writes->size(); ++i) {
        if (older[i])
            transaction.set((*writes)[i].first, (*writes)[i].second);
    }
    if (marks)
        stageCleared(transaction, marks->queue, *queued, marks->seen);
}

// The rollup fields of each of `periods`, counted from `firm`.
std::vector<cloud::MapValue> countRollups(const FirmRecords &firm, const std::vector<ReportingPeriod> &periods)
{
    const ReportRollupRevenue::Records records(firm.records);
    const QList<ReportingSummary> counts =
        ReportingScopedAggregator::aggregateEach(firm.offers, firm.orders, QList<ReportingPeriod>(periods.begin(), periods.end()));
    std::vector<cloud::MapValue> fields;
    fields.reserve(periods.size());
    for (size_t i = 0; i < periods.size(); ++i)
        fields.push_back(rollupFields(periods[i], counts[qsizetype(i)], firm, records));
    return fields;
}

using MarkedPeriods = std::vector<std::pair<QString, ReportingPeriod>>;

// The fields of every marked period (rollup id, period), as the records of `read` give them:
// counted again only where the records changed since they were last counted.
std::vector<std::pair<QString, cloud::MapValue>> rollupsOf(const ReadFirm &read, const MarkedPeriods &marked)
{
    const DecodedFirm &decoded = *read.firm;
    if (!decoded.countedAt || decoded.countedAt->usdRate != read.rates.usdRate || decoded.countedAt->eurRate != read.rates.eurRate) {
        decoded.counted.clear();
        decoded.countedAt = read.rates;
    }
    // Each period from its own records: a week and its month together would first be merged
    // into one list by id, which costs more than counting the week's records twice.
    for (const auto &[id, period] : marked) {
        if (decoded.counted.count(id))
            continue;
        std::vector<cloud::MapValue> fields = countRollups(recordsFor(read, PeriodIds{id}), {period});
        decoded.counted.insert_or_assign(id, std::move(fields.front()));
    }
    std::vector<std::pair<QString, cloud::MapValue>> rollups;
    rollups.reserve(marked.size());
    for (const auto &[id, period] : marked)
        rollups.emplace_back(id, decoded.counted.at(id));
    return rollups;
}

// Writes each rollup (period id, fields) as counted from records at `sequence`, and clears the
// marks it covered with the last of them: one commit for the usual rebuild of a few periods.
QCoro::Task<void> writeRollups(cloud::DocumentStore store, QString root, std::optional<qint64> sequence,
                               std::vector<std::pair<QString, cloud::MapValue>> rollups, std::shared_ptr<const SeenMarks> marks)
{
    const cloud::Value updatedAt(cloud::Timestamp::now());
    // Batches stay well below the store's bound on one commit.
    constexpr size_t kPerBatch = 400;
    bool cleared = false;
    for (size_t begin = 0; begin < rollups.size(); begin += kPerBatch) {
        auto writes = std::make_shared<RollupWrites>();
        for (size_t i = begin; i < std::min(rollups.size(), begin + kPerBatch); ++i) {
            cloud::MapValue fields = std::move(rollups[i].second);
            fields[QStringLiteral("updatedAt")] = updatedAt;
            if (sequence)
                fields[kSourceSequenceField] = *sequence;
            writes->emplace_back(store.doc(root + QStringLiteral("/report_rollups/") + rollups[i].first), std::move(fields));
        }
        if (!sequence) {
            // A store without a log to order the reads by (none that runs triggers).
            cloud::WriteBatch batch = store.batch();
            for (const auto &[rollup, fields] : *writes)
                batch.set(rollup, fields);
            QCoro::Task<> committing = batch.commit();
            co_await committing;
            continue;
        }
        std::shared_ptr<const RollupWrites> frozen = writes;
        const qint64 readAt = *sequence;
        const std::shared_ptr<const SeenMarks> clearing = begin + kPerBatch >= rollups.size() ? marks : nullptr;
        QCoro::Task<void> committing = store.runTransaction<void>([frozen, readAt, clearing](cloud::Transaction &transaction) {
            return stageNewer(transaction, frozen, readAt, clearing);
        });
        co_await committing;
        cleared = clearing != nullptr;
    }
    if (cleared)
        co_return;
    QCoro::Task<void> clearing = store.runTransaction<void>([marks](cloud::Transaction &transaction) -> QCoro::Task<void> {
        const cloud::DocumentSnapshot stored = co_await transaction.get(marks->queue);
        stageCleared(transaction, marks->queue, stored, marks->seen);
    });
    co_await clearing;
}

} // namespace

QCoro::Task<void> ReportRollupTriggers::markTouchedPeriods(cloud::TriggerEvent event)
{
    std::vector<cloud::TriggerEvent> events;
    events.push_back(std::move(event));
    QCoro::Task<void> marking = markTouchedPeriodsOf(std::move(events));
    co_await marking;
}

QCoro::Task<void> ReportRollupTriggers::markTouchedPeriodsOf(std::vector<cloud::TriggerEvent> events)
{
    // A batch comes from one store; each firm's periods are marked in one transaction.
    std::map<QString, PeriodIds> byFirm;
    for (const cloud::TriggerEvent &event : events) {
        const QString root = rootOf(event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
        QCoro::Task<PeriodIds> finding = touchedPeriods(event, root);
        const PeriodIds ids = co_await finding;
        byFirm[root].insert(ids.begin(), ids.end());
    }
    for (const auto &[root, ids] : byFirm) {
        QCoro::Task<void> marking = markPeriods(events.front().store, root, ids);
        co_await marking;
    }
}

namespace {

// One rebuild of the marked periods; the conflict it lost its commit to where no write of the
// queue document started a run that rebuilds them instead, else none.
QCoro::Task<std::optional<std::exception_ptr>> rebuildOnce(cloud::DocumentStore store, QString root)
{
    std::optional<std::exception_ptr> unrebuilt;
    const cloud::DocumentReference queue = queueDocument(store, root);
    QCoro::Task<cloud::DocumentSnapshot> readingQueue = queue.get();
    const cloud::DocumentSnapshot marked = co_await readingQueue;
    const cloud::Value held = marked.get(kPeriodsField);
    if (!held.isMap() || held.toMap().empty())
        co_return unrebuilt;
    const cloud::MapValue marks = held.toMap();
    QCoro::Task<ReadFirm> reading = readFirm(store, root);
    const ReadFirm read = co_await reading;

    // The periods the records' changes moved that no mark names (a write whose run was folded
    // into a later one of the same document sees only the first and the last state) are marked
    // now, before anything is written: a rebuild that fails after this read leaves them for the
    // next one, which no longer sees those changes.
    PeriodIds unmarked;
    for (const QString &id : read.touched) {
        if (!marks.count(id))
            unmarked.insert(id);
    }
    cloud::MapValue seen = marks;
    if (!unmarked.empty()) {
        auto added = std::make_shared<cloud::MapValue>();
        QCoro::Task<void> marking = store.runTransaction<void>([queue, unmarked, added](cloud::Transaction &transaction) -> QCoro::Task<void> {
            const cloud::DocumentSnapshot stored = co_await transaction.get(queue);
            added->clear();
            cloud::MapValue periods;
            const cloud::Value now = stored.get(kPeriodsField);
            if (now.isMap())
                periods = now.toMap();
            for (const QString &id : unmarked) {
                const auto found = periods.find(id);
                const qint64 mark = found != periods.end() && found->second.isInteger() ? found->second.toInteger() : 0;
                periods[id] = cloud::Value(mark + 1);
                (*added)[id] = cloud::Value(mark + 1);
            }
            transaction.set(queue, queueFields(std::move(periods)));
        }, kQueueAttempts);
        co_await marking;
        for (const auto &[id, mark] : *added)
            seen[id] = mark;
    }
    MarkedPeriods periods;
    for (const auto &[id, mark] : seen) {
        if (const std::optional<ReportingPeriod> period = periodOf(id))
            periods.emplace_back(id, *period);
    }
    // Only the marks this rebuild saw go, with its rollups.
    std::exception_ptr lost;
    try {
        QCoro::Task<void> writing =
            writeRollups(store, root, read.sequence, rollupsOf(read, periods), std::make_shared<const SeenMarks>(SeenMarks{queue, seen}));
        co_await writing;
    } catch (const cloud::BackEndException &e) {
        if (e.code() != QLatin1String(cloud::codes::kAborted))
            throw;
        lost = std::current_exception();
    }
    if (lost) {
        // Lost to writes of the queue document meanwhile (marks of a burst, many a second): each
        // of them started a run of this trigger, which finds these marks where they were and
        // rebuilds them (from the counts kept, where no record changed). Waiting for this run's
        // retry instead would hold the rollups back by a second and more after the last write.
        // Only a queue that no one wrote meanwhile has no such run: then this one fails.
        QCoro::Task<cloud::DocumentSnapshot> reading = queue.get();
        const cloud::DocumentSnapshot now = co_await reading;
        const cloud::Value left = now.get(kPeriodsField);
        if (now.exists() && left.isMap() && left.toMap() == seen) {
            unrebuilt = lost;
            co_return unrebuilt;
        }
        qDebug().noquote() << QStringLiteral("Report rollups of %1: marks written meanwhile; their run rebuilds").arg(root);
        co_return unrebuilt;
    }
    qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 periods rebuilt").arg(root).arg(periods.size());
    co_return unrebuilt;
}

} // namespace

QCoro::Task<void> ReportRollupTriggers::rebuildMarked(cloud::DocumentStore store, QString companyId, QString productId)
{
    const QString root = rootOf(companyId, productId);
    // A rebuild that lost every attempt of its commit to something other than new marks (a
    // conflict the database reports under load) starts again at once from the queue and the
    // records as they are then: the run's retry would wait a second, then two, four ... with the
    // rollups behind, long after the last write. Only a rebuild that keeps losing fails and is
    // retried as every run is.
    for (int start = 1;; ++start) {
        QCoro::Task<std::optional<std::exception_ptr>> rebuilding = rebuildOnce(store, root);
        const std::optional<std::exception_ptr> lost = co_await rebuilding;
        if (!lost)
            co_return;
        if (start >= kRebuildStarts)
            std::rethrow_exception(*lost);
        qDebug().noquote() << QStringLiteral("Report rollups of %1: the rebuild lost its commit; starting again").arg(root);
    }
}

namespace {

// Whether a stored rollup holds what the records give now, by the rules of this version. A
// document whose id names no period is none of ours and is left alone.
bool rollupIsCurrent(const cloud::DocumentSnapshot &rollup, const ReadFirm &read)
{
    const std::optional<ReportingPeriod> period = periodOf(rollup.id());
    if (!period)
        return true;
    if (rollup.get(kVersionField) != cloud::Value(kRollupVersion))
        return false;
    const std::optional<ReportingSummary> stored = decoded<ReportingSummary>([&] { return ReportingSummary::fromFirestore(rollup.data()); });
    if (!stored)
        return false;
    const FirmRecords firm = recordsFor(read, PeriodIds{rollup.id()});
    const ReportRollupRevenue::Records records(firm.records);
    return *stored == summaryOf(*period, firm, ReportRollupRevenue::compute(firm.orders, records, *period, firm.rates));
}

} // namespace

QCoro::Task<void> ReportRollupTriggers::rebuildAtStart(cloud::DocumentStore store)
{
    // The firms and their products, from the members' global records.
    QCoro::Task<cloud::QuerySnapshot> readingMembers = store.collection(QStringLiteral("global_users")).get();
    const cloud::QuerySnapshot members = co_await readingMembers;
    std::set<std::pair<QString, QString>> firms;
    for (const cloud::DocumentSnapshot &member : members.docs()) {
        const cloud::Value company = member.get(QStringLiteral("companyId"));
        const cloud::Value product = member.get(QStringLiteral("productId"));
        if (!company.isString() || company.toString().isEmpty() || company.toString().contains(QLatin1Char('/')))
            continue;
        const QString productId = product.isString() && !product.toString().isEmpty() && !product.toString().contains(QLatin1Char('/'))
            ? product.toString()
            : QStringLiteral("modular_tank");
        firms.emplace(company.toString(), productId);
    }
    for (const auto &[companyId, productId] : firms) {
        const QString root = rootOf(companyId, productId);
        QCoro::Task<ReadFirm> reading = readFirm(store, root);
        const ReadFirm read = co_await reading;
        PeriodIds missing = periodsOfFirm(*read.firm);
        QCoro::Task<cloud::QuerySnapshot> readingRollups = store.collection(root + QStringLiteral("/report_rollups")).get();
        const cloud::QuerySnapshot rollups = co_await readingRollups;
        // Outdated: computed by other rules, or from records that changed without a trigger (a
        // record removed, which starts none, or one written while no back end of this version
        // ran).
        // With the periods changes since an earlier read moved, which nothing else may mark.
        PeriodIds stale = read.touched;
        for (const cloud::DocumentSnapshot &rollup : rollups.docs()) {
            missing.erase(rollup.id());
            if (!rollupIsCurrent(rollup, read))
                stale.insert(rollup.id());
        }
        stale.insert(missing.begin(), missing.end());
        QCoro::Task<void> marking = markPeriods(store, root, stale);
        co_await marking;
        if (!stale.empty())
            qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 missing or outdated periods marked at start").arg(root).arg(stale.size());
    }
}

namespace {

// The periods whose revenue is converted at the settings' rates: those of the first approval of
// every order whose record in force has a foreign currency and no rate of its own.
PeriodIds periodsAtSettingsRate(const FirmRecords &firm)
{
    const ReportRollupRevenue::Records records(firm.records);
    PeriodIds ids;
    for (const Order *each : firm.orders) {
        const Order &order = *each;
        const FinancialRecord *record = records.inForce(order);
        bool usedSettingsRate = false;
        if (record)
            ReportRollupRevenue::revenueTry(*record, firm.rates, &usedSettingsRate);
        if (usedSettingsRate)
            addInstant(ids, records.firstApproval(order));
    }
    return ids;
}

ReportRollupRevenue::SettingsRates ratesOf(const std::optional<cloud::MapValue> &fields)
{
    if (!fields)
        return {};
    const core::OrganizationSettings settings = core::OrganizationSettingsFirestore::fromFirestore(*fields);
    return {settings.usdRate(), settings.eurRate()};
}

} // namespace

QCoro::Task<void> ReportRollupTriggers::markRateChange(cloud::TriggerEvent event)
{
    const ReportRollupRevenue::SettingsRates before = ratesOf(event.before);
    const ReportRollupRevenue::SettingsRates after = ratesOf(event.deleted ? std::nullopt : std::optional<cloud::MapValue>(event.after));
    if (before.usdRate == after.usdRate && before.eurRate == after.eurRate)
        co_return;
    const QString root = rootOf(event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
    QCoro::Task<ReadFirm> reading = readFirm(event.store, root);
    const ReadFirm read = co_await reading;
    PeriodIds ids = periodsAtSettingsRate(recordsFor(read, std::nullopt));
    ids.insert(read.touched.begin(), read.touched.end());
    QCoro::Task<void> marking = markPeriods(event.store, root, std::move(ids));
    co_await marking;
}

void ReportRollupTriggers::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerBatchTrigger(kRollupOffers, kOffersPattern, markTouchedPeriodsOf, true);
    registry.registerBatchTrigger(kRollupOrders, kOrdersPattern, markTouchedPeriodsOf, true);
    registry.registerBatchTrigger(kRollupFinancialRecords, kRecordsPattern, markTouchedPeriodsOf, true);
    registry.registerTrigger(kRollupSettingsRates, kSettingsPattern, markRateChange);
    registry.registerTrigger(kRebuildReportRollups, kQueuePattern, [](cloud::TriggerEvent event) -> QCoro::Task<void> {
        // The rebuild clears the queue by removing it: nothing is marked then.
        if (event.deleted)
            co_return;
        QCoro::Task<void> rebuilding =
            rebuildMarked(event.store, event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
        co_await rebuilding;
    });
    registry.registerStartTask(kRebuildAtStart, rebuildAtStart);
}

} // namespace features::reporting
