#include "features/reporting/functions/report_rollup_triggers.h"

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "cloud/documents/write_batch.h"
#include "core/models/organization_settings_firestore.h"
#include "features/offers/models/offer.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order_json.h"
#include "features/orders/utils/order_production_stage_resolver.h"
#include "features/reporting/functions/report_rollup_revenue.h"
#include "features/reporting/services/reporting_period_bounds.h"
#include "features/reporting/services/reporting_scoped_aggregator.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/utils/reporting_period_resolver.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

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
const QString kVersionField = QStringLiteral("rollupVersion");

const QString kOffersPattern = QStringLiteral("companies/{companyId}/{productId}/root/offers/{id}");
const QString kOrdersPattern = QStringLiteral("companies/{companyId}/{productId}/root/orders/{id}");
const QString kRecordsPattern = QStringLiteral("companies/{companyId}/{productId}/root/financial_records/{id}");
const QString kQueuePattern = QStringLiteral("companies/{companyId}/{productId}/root/report_rollup_queue/{id}");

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
    ids.insert(ReportingService::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::week)));
    ids.insert(ReportingService::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::month)));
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
    return decoded<Offer>([&] { return Offer::fromFirestore(id, data); });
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
    std::vector<cloud::MapValue> sides{event.after};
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
    });
    co_await committed;
}

// Everything a rebuild reads of a firm, decoded once.
struct FirmRecords {
    QList<Offer> offers;
    QList<Order> orders;
    QList<FinancialRecord> records;
    ReportRollupRevenue::SettingsRates rates;
};

// Whether a raw timestamp field lies in none of `bounds`; false for anything but a timestamp,
// which the full decoding then judges.
bool outsideAll(const cloud::MapValue &data, const QString &key, const std::vector<ReportingPeriodBounds> &bounds)
{
    const auto found = data.find(key);
    if (found == data.end() || !found->second.isTimestamp())
        return false;
    const cloud::Timestamp instant = found->second.toTimestamp();
    return std::none_of(bounds.begin(), bounds.end(), [&instant](const ReportingPeriodBounds &b) { return b.contains(instant); });
}

bool rawFlag(const cloud::MapValue &data, const QString &key)
{
    const auto found = data.find(key);
    return found != data.end() && found->second.isBoolean() && found->second.toBool();
}

// With `only`, what cannot count in those periods is left undecoded: offers of other dates that
// are no revision (a revision is needed for its chain) and financial records of orders first
// approved elsewhere. Decoding every record of a large firm is most of a rebuild's time.
QCoro::Task<FirmRecords> readFirm(cloud::DocumentStore store, QString root, std::optional<std::vector<ReportingPeriod>> only = std::nullopt)
{
    std::vector<ReportingPeriodBounds> bounds;
    if (only) {
        for (const ReportingPeriod &period : *only)
            bounds.emplace_back(period);
    }
    FirmRecords firm;
    QCoro::Task<cloud::QuerySnapshot> readingOffers = store.collection(root + QStringLiteral("/offers")).get();
    const cloud::QuerySnapshot offers = co_await readingOffers;
    QCoro::Task<cloud::QuerySnapshot> readingOrders = store.collection(root + QStringLiteral("/orders")).get();
    const cloud::QuerySnapshot orders = co_await readingOrders;
    QCoro::Task<cloud::QuerySnapshot> readingRecords = store.collection(root + QStringLiteral("/financial_records")).get();
    const cloud::QuerySnapshot records = co_await readingRecords;
    QCoro::Task<cloud::DocumentSnapshot> readingSettings = store.doc(root + QStringLiteral("/organization_settings/global")).get();
    const cloud::DocumentSnapshot settings = co_await readingSettings;

    // A record that cannot be read is left out and named in the log: one bad document must not
    // stop the firm's every report.
    int unreadable = 0;
    firm.offers.reserve(qsizetype(offers.docs().size()));
    for (const cloud::DocumentSnapshot &doc : offers.docs()) {
        if (only && !rawFlag(doc.data(), QStringLiteral("isRevision")) && outsideAll(doc.data(), QStringLiteral("date"), bounds))
            continue;
        if (std::optional<Offer> offer = offerOf(doc.id(), doc.data()))
            firm.offers.append(std::move(*offer));
        else
            ++unreadable;
    }
    firm.orders.reserve(qsizetype(orders.docs().size()));
    for (const cloud::DocumentSnapshot &doc : orders.docs()) {
        if (std::optional<Order> order = orderOf(doc.id(), doc.data()))
            firm.orders.append(std::move(*order));
        else
            ++unreadable;
    }
    // A record counts through its order's first approval: the order's own or its first
    // record's, whichever is earlier; every record of such an order is read, since the one in
    // force prices it.
    QSet<QString> approvedWithin;
    if (only) {
        for (const Order &order : firm.orders) {
            if (order.approvedAt && std::any_of(bounds.begin(), bounds.end(), [&order](const ReportingPeriodBounds &b) { return b.contains(order.approvedAt); }))
                approvedWithin.insert(order.id);
        }
        for (const cloud::DocumentSnapshot &doc : records.docs()) {
            const cloud::Value orderId = doc.get(QStringLiteral("orderId"));
            const cloud::Value revision = doc.get(QStringLiteral("revisionNumber"));
            const bool firstRecord = !revision.isNumber() || revision.toInteger() == 0;
            if (orderId.isString() && firstRecord && !outsideAll(doc.data(), QStringLiteral("approvedAt"), bounds))
                approvedWithin.insert(orderId.toString());
        }
    }
    for (const cloud::DocumentSnapshot &doc : records.docs()) {
        if (only) {
            const cloud::Value orderId = doc.get(QStringLiteral("orderId"));
            if (orderId.isString() && !approvedWithin.contains(orderId.toString()))
                continue;
        }
        if (std::optional<FinancialRecord> record = recordOf(doc.id(), doc.data()))
            firm.records.append(std::move(*record));
        else
            ++unreadable;
    }
    if (unreadable > 0)
        qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 records cannot be read and are left out").arg(root).arg(unreadable);
    const core::OrganizationSettings organization = core::OrganizationSettingsFirestore::fromFirestore(settings.data());
    firm.rates = {organization.usdRate(), organization.eurRate()};
    co_return firm;
}

// The figures of one period: counts by the same code the devices count with, over every record of
// the firm, and the money that only the back end sees.
ReportingSummary summaryOf(const ReportingPeriod &period, const FirmRecords &firm, const ReportRollupRevenue::Figures &money)
{
    return ReportRollupRevenue::withFigures(ReportingScopedAggregator::aggregate(firm.offers, firm.orders, period), money);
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
    fields[QStringLiteral("updatedAt")] = cloud::Value(cloud::Timestamp::now());
    return fields;
}

// Every period any record of the firm counts in.
PeriodIds periodsOfFirm(const FirmRecords &firm)
{
    PeriodIds ids;
    for (const Offer &offer : firm.offers)
        addInstant(ids, offer.date);
    for (const Order &order : firm.orders)
        addOrderInstants(ids, order);
    for (const FinancialRecord &record : firm.records)
        addInstant(ids, record.approvedAt);
    return ids;
}

QCoro::Task<void> writeRollups(cloud::DocumentStore store, QString root, const FirmRecords *firm, std::vector<ReportingPeriod> periods)
{
    const ReportRollupRevenue::Records records(firm->records);
    const QList<ReportingSummary> counts =
        ReportingScopedAggregator::aggregateEach(firm->offers, firm->orders, QList<ReportingPeriod>(periods.begin(), periods.end()));
    // Batches stay well below the store's bound on one commit.
    constexpr size_t kPerBatch = 400;
    for (size_t begin = 0; begin < periods.size(); begin += kPerBatch) {
        cloud::WriteBatch batch = store.batch();
        for (size_t i = begin; i < std::min(periods.size(), begin + kPerBatch); ++i)
            batch.set(store.doc(root + QStringLiteral("/report_rollups/") + ReportingService::rollupDocumentId(periods[i])),
                      rollupFields(periods[i], counts[qsizetype(i)], *firm, records));
        QCoro::Task<> committing = batch.commit();
        co_await committing;
    }
}

} // namespace

QCoro::Task<void> ReportRollupTriggers::markTouchedPeriods(cloud::TriggerEvent event)
{
    const QString root = rootOf(event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
    QCoro::Task<PeriodIds> finding = touchedPeriods(event, root);
    const PeriodIds ids = co_await finding;
    QCoro::Task<void> marking = markPeriods(event.store, root, ids);
    co_await marking;
}

QCoro::Task<void> ReportRollupTriggers::rebuildMarked(cloud::DocumentStore store, QString companyId, QString productId)
{
    const QString root = rootOf(companyId, productId);
    const cloud::DocumentReference queue = queueDocument(store, root);
    QCoro::Task<cloud::DocumentSnapshot> readingQueue = queue.get();
    const cloud::DocumentSnapshot marked = co_await readingQueue;
    const cloud::Value held = marked.get(kPeriodsField);
    if (!held.isMap() || held.toMap().empty())
        co_return;
    const cloud::MapValue marks = held.toMap();
    std::vector<ReportingPeriod> periods;
    for (const auto &[id, mark] : marks) {
        if (const std::optional<ReportingPeriod> period = periodOf(id))
            periods.push_back(*period);
    }
    QCoro::Task<FirmRecords> reading = readFirm(store, root, periods);
    const FirmRecords firm = co_await reading;
    QCoro::Task<void> writing = writeRollups(store, root, &firm, periods);
    co_await writing;

    // Only the marks this rebuild saw go; a period marked again meanwhile waits for the run its
    // own mark started.
    QCoro::Task<void> clearing = store.runTransaction<void>([queue, marks](cloud::Transaction &transaction) -> QCoro::Task<void> {
        const cloud::DocumentSnapshot stored = co_await transaction.get(queue);
        const cloud::Value now = stored.get(kPeriodsField);
        cloud::MapValue left;
        if (now.isMap())
            left = now.toMap();
        for (const auto &[id, mark] : marks) {
            const auto found = left.find(id);
            if (found != left.end() && found->second == mark)
                left.erase(found);
        }
        if (left.empty())
            transaction.deleteDocument(queue);
        else
            transaction.set(queue, queueFields(std::move(left)));
    });
    co_await clearing;
    qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 periods rebuilt").arg(root).arg(periods.size());
}

namespace {

// Whether a stored rollup holds what the records give now, by the rules of this version. A
// document whose id names no period is none of ours and is left alone.
bool rollupIsCurrent(const cloud::DocumentSnapshot &rollup, const FirmRecords &firm, const ReportRollupRevenue::Records &records)
{
    const std::optional<ReportingPeriod> period = periodOf(rollup.id());
    if (!period)
        return true;
    if (rollup.get(kVersionField) != cloud::Value(kRollupVersion))
        return false;
    const std::optional<ReportingSummary> stored = decoded<ReportingSummary>([&] { return ReportingSummary::fromFirestore(rollup.data()); });
    return stored && *stored == summaryOf(*period, firm, ReportRollupRevenue::compute(firm.orders, records, *period, firm.rates));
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
        QCoro::Task<FirmRecords> reading = readFirm(store, root);
        const FirmRecords firm = co_await reading;
        const ReportRollupRevenue::Records records(firm.records);
        PeriodIds missing = periodsOfFirm(firm);
        QCoro::Task<cloud::QuerySnapshot> readingRollups = store.collection(root + QStringLiteral("/report_rollups")).get();
        const cloud::QuerySnapshot rollups = co_await readingRollups;
        // Outdated: computed by other rules, or from records that changed without a trigger (a
        // record removed, which starts none, or one written while no back end of this version
        // ran).
        PeriodIds stale;
        for (const cloud::DocumentSnapshot &rollup : rollups.docs()) {
            missing.erase(rollup.id());
            if (!rollupIsCurrent(rollup, firm, records))
                stale.insert(rollup.id());
        }
        stale.insert(missing.begin(), missing.end());
        QCoro::Task<void> marking = markPeriods(store, root, stale);
        co_await marking;
        if (!stale.empty())
            qDebug().noquote() << QStringLiteral("Report rollups of %1: %2 missing or outdated periods marked at start").arg(root).arg(stale.size());
    }
}

void ReportRollupTriggers::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerTrigger(kRollupOffers, kOffersPattern, markTouchedPeriods);
    registry.registerTrigger(kRollupOrders, kOrdersPattern, markTouchedPeriods);
    registry.registerTrigger(kRollupFinancialRecords, kRecordsPattern, markTouchedPeriods);
    registry.registerTrigger(kRebuildReportRollups, kQueuePattern, [](cloud::TriggerEvent event) -> QCoro::Task<void> {
        QCoro::Task<void> rebuilding =
            rebuildMarked(event.store, event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
        co_await rebuilding;
    });
    registry.registerStartTask(kRebuildAtStart, rebuildAtStart);
}

} // namespace features::reporting
