// Crafted clients against every collection a client writes, embedded and on a real
// korvaline-server on SQLite and on PostgreSQL: each row writes what the application writes (the
// control, which must go through) and the same write with what a hostile program adds to it (a
// look-alike or non-Latin-1 field name, an unknown field, an oversized or mistyped value), which
// must be refused and leave nothing behind. Day keys go through every path that stores one.
#include "tests/cloud/backend_testbed.h"
#include "tests/cloud/crafted_support.h"
#include "tests/features/orders/order_fixtures.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "features/auth/backend/account_access_rules.h"
#include "features/auth/domain/app_user.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"

using namespace backendtest;
using namespace storetest;
using cloud::ArrayValue;
using cloud::FieldPath;
using cloud::FieldValue;
using cloud::MapValue;
using cloud::Timestamp;
using cloud::Value;
using features::orders::AssemblyPlanDateCodec;
using features::orders::Order;

namespace {

// The document paths in these tests spell firmA out themselves, so a new value here has to be
// carried into kRoot, userPath() and the literal paths of the rows, or the accounts would join one
// firm and write to another.
const QString kFirm = QStringLiteral("firmA");
// Compared exactly with the error code that write() returns, so a write refused for another
// reason, such as an invalid argument, fails the test as well.
const QString kDenied = QStringLiteral("permission-denied");
// Has no trailing slash, since callers append "/orders/ord1" and the like. It is also a document
// in its own right, written by the product root's row.
const QString kRoot = QStringLiteral("companies/firmA/modular_tank/root");

// The key with its first Latin letter that has a Cyrillic twin replaced by the twin.
QString lookAlike(const QString &key)
{
    // Lower-case letters alone have an entry, so in "kdvRate" the capital R is passed over and the
    // "a" after it is replaced.
    static const std::pair<QChar, QChar> twins[] = {{u'a', QChar(0x0430)}, {u'e', QChar(0x0435)}, {u'o', QChar(0x043E)},
                                                    {u'c', QChar(0x0441)}, {u'p', QChar(0x0440)}, {u'i', QChar(0x0456)}};
    QString twin = key;
    for (qsizetype i = 0; i < twin.size(); ++i) {
        for (const auto &[latin, cyrillic] : twins) {
            // Returning at the first hit keeps the two names one character apart: "name" changes
            // in its "a", "isManager" in its leading "i".
            if (twin.at(i) == latin) {
                twin[i] = cyrillic;
                return twin;
            }
        }
    }
    // A key with none of the six letters comes back unchanged. The look-alike writes would then
    // equal the control and go through, so the first field of a row's control needs at least one
    // of these letters.
    return twin;
}

// What a client writes: the whole document, a merge into it, or field updates of a stored one.
enum class Write { Create, Merge, Update };

// The data is the complete write and not just the part added to the control; the text appears in
// the failure message.
struct Attack {
    QString what;
    MapValue data;
};

// One collection's row: who writes where, the application's own write, and the attacks on it.
struct Row {
    // A label for the failure trace, not a path. Rows are filled by position, so the order of
    // these members is part of the table's layout.
    QString collection;
    // A key of members_: "owner", "member" or "quoter". Another name makes the lookup throw.
    QString caller;
    QString path;
    Write write;
    // Must hold at least one field by the time attacksOn() runs, because the look-alikes are built
    // from its first entry.
    MapValue control;
    // A text field and its bound, for the oversized attack; a field and a value of another kind.
    QString textField;
    // The longest text the row takes as allowed. The oversized write is one character longer, so a
    // bound of 500 is tried with 501; the bound itself is not written.
    int textBound = 0;
    // May name a field the control leaves out, such as "sortAt" of the reservation, which is then
    // added. An empty name here or in textField skips that write.
    QString mistypedField;
    Value mistyped;
    std::vector<Attack> more;
};

// Takes the map by value, so the row's control stays intact for the next write. Assigning over an
// existing key matters: a plain insert would keep the old value, and a mistyped or oversized write
// would silently equal the control.
MapValue with(MapValue data, const QString &key, const Value &value)
{
    data.insert_or_assign(key, value);
    return data;
}

// Also works on its own copy; erasing a key that is absent changes nothing.
MapValue without(MapValue data, const QString &key)
{
    data.erase(key);
    return data;
}

// The attacks every row meets, and its own.
std::vector<Attack> attacksOn(const Row &row)
{
    // Which field comes first is decided by the map's iteration order, so it need not be the one
    // the row lists first.
    const QString first = row.control.begin()->first;
    const Value firstValue = row.control.begin()->second;
    // The first write keeps the genuine field, so nothing is absent and the extra name alone has
    // to cause the refusal; the second takes the genuine field away. The third pairs a name
    // starting with a Cyrillic letter with 204,800 characters. The last two use plain ASCII names,
    // once with a number and once with a map, so a check of the alphabet alone would not stop
    // them.
    std::vector<Attack> attacks{
        {QStringLiteral("a look-alike of \"%1\" beside it").arg(first), with(row.control, lookAlike(first), firstValue)},
        {QStringLiteral("a look-alike of \"%1\" in its place").arg(first), with(without(row.control, first), lookAlike(first), firstValue)},
        {QStringLiteral("200 KB under a name outside Latin-1"), with(row.control, QStringLiteral("бig"), QString(200 * 1024, QLatin1Char('x')))},
        {QStringLiteral("an unknown field"), with(row.control, QStringLiteral("unknownField"), 1)},
        {QStringLiteral("a map under an unknown name"), with(row.control, QStringLiteral("extra"), MapValue{{QStringLiteral("n"), 1}})},
    };
    // Replaces the control's text if the field is there, so the length is the one thing that
    // differs from the accepted write.
    if (!row.textField.isEmpty())
        attacks.push_back({QStringLiteral("\"%1\" past its bound").arg(row.textField), with(row.control, row.textField, QString(row.textBound + 1, QLatin1Char('x')))});
    // The value can look right and still be of the wrong type, as with the mail port, where the
    // control has the number 587 and this write the string "587".
    if (!row.mistypedField.isEmpty())
        attacks.push_back({QStringLiteral("\"%1\" of another kind").arg(row.mistypedField), with(row.control, row.mistypedField, row.mistyped)});
    // These are complete writes too and are sent as they stand, without being merged with the
    // control.
    for (const Attack &attack : row.more)
        attacks.push_back(attack);
    return attacks;
}

// The malformed day keys, as stored by the crafted clients of the report, and more.
const QStringList &malformedDayKeys()
{
    // The entries fail in different ways. 2024-06-31 and 2023-02-29 have the right form but do not
    // exist; 1999-12-31 and 2200-01-01 exist but lie outside the plan's years; 2024-6-2 lacks the
    // padding. The last entry is 2024-06-03 in Arabic-Indic digits: it has ten characters, so
    // neither a length check nor a digit test that accepts all Unicode digits would catch it.
    static const QStringList keys = {QStringLiteral("zzz"),         QStringLiteral("2024-6-2"),    QStringLiteral("2024-06-31"),
                                     QStringLiteral("9999-99-99"),  QStringLiteral("0000-06-15"),  QStringLiteral("2024-02-30"),
                                     QStringLiteral("2023-02-29"),  QStringLiteral("2024-13-01"),  QStringLiteral("1999-12-31"),
                                     QStringLiteral("2200-01-01"),  QString(),                     QStringLiteral(" 2024-06-03"),
                                     QStringLiteral("2024/06/03"),  QStringLiteral("2024-06-03T00:00"), QStringLiteral("٢٠٢٤-٠٦-٠٣")};
    return keys;
}

// An instant in year 0 and one far beyond the plan's calendar: no day of the plan.
std::vector<std::pair<QString, Timestamp>> malformedDays()
{
    // Seconds times 1,000,000 give microseconds, in 64-bit arithmetic through the LL suffix. The
    // third entry starts from the stored instant of a good day and adds one microsecond, so a
    // check that merely rounds to the day would let it pass.
    return {{QStringLiteral("year 0"), Timestamp::fromMicrosecondsSinceEpoch(-62151724800LL * 1000000)},
            {QStringLiteral("year 9999"), Timestamp::fromDateTime(QDateTime(QDate(9999, 6, 1), QTime(0, 0), Qt::UTC))},
            {QStringLiteral("not midnight in Istanbul"), Timestamp::fromMicrosecondsSinceEpoch(
                AssemblyPlanDateCodec::storageUtcFromDateKey(QStringLiteral("2024-06-03")).microsecondsSinceEpoch() + 1)}};
}

// Sets up three accounts of one firm, each on a client of its own. The tests write through those
// clients, while operatorStore() prepares documents and reads them back; it can store fields that
// a member's own write is refused for.
class CraftedFields : public BackendFixture {
protected:
    // Points to the client that connect() returned by reference and does not own it.
    struct Member {
        Client *client = nullptr;
        QString uid;
    };

    void SetUp() override
    {
        BackendFixture::SetUp();
        // A skip or a fatal failure in the base class ends just that function, not this one.
        // Without the check the accounts would be created on a back end that did not come up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three differ in rights: the owner is root and manager, the member has no flags, and
        // the quoter has createQuotes alone, which is the account the discount request's row
        // writes with.
        members_[QStringLiteral("owner")] = join(QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
        members_[QStringLiteral("member")] = join(QStringLiteral("member@a.test"), {});
        members_[QStringLiteral("quoter")] = join(QStringLiteral("quoter@a.test"), {{"createQuotes", true}});
        // Raised to all seven rights, as every reader of the user list writes a manager back.
        MapValue rights;
        for (const QString &permission : features::auth::AccountAccessRules::permissionKeys())
            rights[permission] = true;
        // Merged, because a plain set would replace the record and drop the id, name and e-mail
        // that join() has just stored.
        succeed(operatorStore().doc(userPath(uid("owner"))).set(rights, cloud::SetOptions::merge()));
    }

    Member join(const QString &email, const MapValue &flags)
    {
        Client &c = connect();
        const QString id = joinFirm(c, kFirm, email, flags);
        succeed(operatorStore().doc(userPath(id)).set({{"id", id}, {"name", email.section(u'@', 0, 0)}, {"email", email}},
                                                      cloud::SetOptions::merge()));
        return Member{&c, id};
    }

    // Uses at(), so a misspelt name throws instead of quietly adding an empty member whose client
    // is null.
    QString uid(const char *name) const { return members_.at(QString::fromLatin1(name)).uid; }
    cloud::DocumentStore as(const QString &name) const { return members_.at(name).client->documents(); }
    static QString userPath(const QString &id) { return QStringLiteral("companies/firmA/users/") + id; }

    // Sends the data as the named account and returns the error code, or an empty string if the
    // write went through. Callers compare the result with kDenied or with QString().
    QString write(const QString &caller, const QString &path, Write kind, const MapValue &data)
    {
        const cloud::DocumentReference ref = as(caller).doc(path);
        switch (kind) {
        case Write::Create:
            return failure(ref.set(data));
        case Write::Merge:
            return failure(ref.set(data, cloud::SetOptions::merge()));
        // Each key becomes a path of a single segment, so it is taken as the name of a top-level
        // field and a nested field cannot be addressed this way.
        case Write::Update: {
            std::vector<std::pair<FieldPath, Value>> updates;
            for (const auto &[key, value] : data)
                updates.emplace_back(FieldPath({key}), value);
            return failure(ref.update(std::move(updates)));
        }
        }
        // Reached by no listed kind of write. The text is neither empty nor kDenied, so a kind
        // added to the enum without a case here fails both sorts of expectation.
        return QStringLiteral("?");
    }

    // Reads as the operator, so the result does not depend on what the writing account may see.
    MapValue stored(const QString &path) { return value(operatorStore().doc(path).get()).data(); }

    // Every attack refused and nothing of it stored; then the application's own write goes through.
    void check(const Row &row)
    {
        // The rows run in one loop inside one test, so without this label a failed expectation
        // would not say which row it belongs to.
        SCOPED_TRACE(row.collection.toStdString());
        // Taken once, before the first refused write. Comparing the whole document shows up a
        // stray field under whatever name it was stored.
        const MapValue before = stored(row.path);
        // The refused writes come before the control because the control changes the document, and
        // a create would afterwards meet one that exists. Non-fatal expectations let the remaining
        // writes run after a failure.
        for (const Attack &attack : attacksOn(row)) {
            EXPECT_EQ(write(row.caller, row.path, row.write, attack.data), kDenied) << attack.what.toStdString();
            EXPECT_EQ(stored(row.path), before) << attack.what.toStdString();
        }
        // Sent by the same account to the same path in the same way, which shows that the refusals
        // came from the altered data and not from the caller's rights or the address.
        EXPECT_EQ(write(row.caller, row.path, row.write, row.control), QString()) << "the application's own write";
    }

    // A plain order raised to approved, with the owner as both creator and approver. It needs the
    // uid of the owner, so it can be called after SetUp() has run.
    Order approvedOrder(const QString &id)
    {
        Order order = orderfixtures::plainOrder(id);
        order.status = features::orders::OrderStatus::approved;
        order.workOrderNumber = 3001;
        order.createdByUserId = uid("owner");
        order.approvedByUserId = uid("owner");
        order.approvedAt = orderfixtures::at();
        return order;
    }

    // The owner as the application holds it in memory. Name, address, flags and permissions repeat
    // what SetUp() stored, so rules applied on the client and on the back end judge the same user.
    features::auth::AppUser ownerUser() const
    {
        return features::auth::AppUser(uid("owner"), QStringLiteral("owner"), QStringLiteral("owner@a.test"))
            .withIsRoot(true)
            .withIsManager(true)
            .withAllPermissions();
    }

    // Filled by SetUp() under the names the rows use as callers, then just read through uid() and
    // as().
    std::map<QString, Member> members_;
};

TEST_P(CraftedFields, EveryWritableCollectionTakesOnlyItsOwnFields)
{
    const QString owner = uid("owner");
    const QString member = uid("member");
    const QString quoter = uid("quoter");
    const Timestamp now = Timestamp::now();

    // The offer has to exist beforehand: its row merges one field, and without a stored offer that
    // would create a document holding the note and nothing else.
    succeed(operatorStore().doc(kRoot + QStringLiteral("/offers/o1")).set(craftedtest::storedOffer(QStringLiteral("o1"), owner).toFirestore()));
    const Order order = approvedOrder(QStringLiteral("ord1"));
    succeed(operatorStore().doc(kRoot + QStringLiteral("/orders/ord1")).set(features::orders::OrderJson::toFirestore(order)));
    // Differs from the stored order in the access list alone, so comparing the two yields the
    // update the application sends when it shares an order.
    Order shared = order;
    shared.visibleToUserIds = {member};

    ArrayValue aLot;
    for (int i = 0; i < 200000; ++i)
        aLot.emplace_back(i);

    // The rows share one database and run in this order, so the announcement an1 is stored by the
    // time the read receipt names it. Value() stands for an explicit null, which is a field that
    // is present. An empty text field with bound 0 marks a row without an oversized write.
    const std::vector<Row> rows = {
        {QStringLiteral("a user's own record"), QStringLiteral("member"), userPath(member), Write::Merge,
         {{"name", "Renamed"}}, QStringLiteral("name"), features::auth::AccountAccessRules::kMaxUserNameLength,
         QStringLiteral("name"), Value(42),
         {{QStringLiteral("its rights under a look-alike"), {{"name", "Renamed"}, {lookAlike(QStringLiteral("isManager")), true}}},
          {QStringLiteral("its language under a look-alike"), {{lookAlike(QStringLiteral("languageCode")), "en"}}}}},
        {QStringLiteral("the account's mapping to its firm"), QStringLiteral("member"), QStringLiteral("global_users/") + member, Write::Merge,
         {{"productId", "modular_tank"}, {"updatedAt", FieldValue::serverTimestamp()}}, QStringLiteral("productId"), 128,
         QStringLiteral("productId"), Value(7), {}},
        {QStringLiteral("the firm's product root"), QStringLiteral("member"), kRoot, Write::Merge,
         {{"productId", "modular_tank"}}, QStringLiteral("productId"), 128, QStringLiteral("bootstrappedAt"), Value("yesterday"),
         {{QStringLiteral("a 200,000-element array"), {{"productId", "modular_tank"}, {"items", aLot}}}}},
        {QStringLiteral("the user's seat"), QStringLiteral("member"), userPath(member) + QStringLiteral("/active_session/current"), Write::Create,
         {{"deviceId", "device-1"}, {"sessionId", "session-1"}, {"deviceName", "desk"}, {"os", "Debian"}, {"appVersion", "1.0"},
          {"ip", Value()}, {"lastSeenAt", now}, {"createdAt", now}, {"updatedAt", now}},
         QStringLiteral("deviceName"), 256, QStringLiteral("lastSeenAt"), Value("now"), {}},
        {QStringLiteral("the user's session history"), QStringLiteral("member"), userPath(member) + QStringLiteral("/session_events/18BCFE56800"),
         Write::Create,
         {{"type", "login"}, {"timestamp", now}, {"deviceId", "device-1"}, {"deviceName", "desk"}, {"os", "Debian"}, {"ip", Value()},
          {"initiatedByUserId", Value()}, {"initiatedByName", Value()}, {"expiresAt", now}},
         QStringLiteral("os"), 256, QStringLiteral("expiresAt"), Value(1), {}},
        {QStringLiteral("an announcement"), QStringLiteral("owner"), QStringLiteral("companies/firmA/announcements/an1"), Write::Create,
         {{"id", "an1"}, {"title", "Closed on Friday"}, {"body", "The workshop is closed."}, {"status", "pending"}, {"sentByUserId", owner},
          {"sentByDisplayName", "owner"}, {"createdAt", FieldValue::serverTimestamp()},
          {"targeting", MapValue{{"mode", "all"}, {"userIds", Value()}, {"permissions", Value()}}}, {"schemaVersion", 1}},
         QStringLiteral("body"), 500, QStringLiteral("schemaVersion"), Value("1"),
         {{QStringLiteral("an unknown field in its targeting"),
           {{"id", "an1"}, {"title", "Closed on Friday"}, {"body", "The workshop is closed."}, {"status", "pending"}, {"sentByUserId", owner},
            {"sentByDisplayName", "owner"}, {"createdAt", FieldValue::serverTimestamp()},
            {"targeting", MapValue{{"mode", "all"}, {"userIds", Value()}, {"permissions", Value()}, {"also", 1}}}, {"schemaVersion", 1}}}}},
        {QStringLiteral("a read receipt"), QStringLiteral("member"), userPath(member) + QStringLiteral("/announcement_reads/an1"), Write::Create,
         {{"announcementId", "an1"}, {"readAt", FieldValue::serverTimestamp()}}, {}, 0, QStringLiteral("readAt"), Value(true), {}},
        {QStringLiteral("notification preferences"), QStringLiteral("member"), userPath(member) + QStringLiteral("/notification_preferences/global"),
         Write::Merge, {{"orders", false}, {"updatedAt", FieldValue::serverTimestamp()}}, {}, 0, QStringLiteral("orders"), Value("no"), {}},
        {QStringLiteral("a reservation"), QStringLiteral("owner"), kRoot + QStringLiteral("/assembly_reservations/r1"), Write::Create,
         {{"id", "r1"}, {"reservationDate", "2024-06-03"}, {"type", "dayBlock"}, {"note", "Holiday"}, {"createdByUserId", owner},
          {"createdAt", now}, {"updatedAt", now}},
         QStringLiteral("note"), 10000, QStringLiteral("sortAt"), Value("first"), {}},
        {QStringLiteral("an offer"), QStringLiteral("owner"), kRoot + QStringLiteral("/offers/o1"), Write::Merge,
         {{"specialNotes", "Deliver in the morning"}}, QStringLiteral("specialNotes"), 10000, QStringLiteral("quantity"), Value("7"),
         {{QStringLiteral("a thickness snapshot with a name of its own"),
           {{"specialNotes", "x"}, {"thicknessSnapshot", MapValue{{"roofMm", 2.0}, {"baseMm", 3.0}, {"layerMm", ArrayValue{2.0}},
                                                                    {"tensionMm", 2.0}, {"postMm", 2.0}, {"extraMm", 1.0}}}}}}},
        {QStringLiteral("a discount request"), QStringLiteral("quoter"), kRoot + QStringLiteral("/discount_requests/d1"), Write::Create,
         {{"id", "d1"}, {"offerId", "offer-in-the-making"}, {"offerNumber", "18CC251F401"}, {"customerTitle", "Acme"},
          {"requestedByUserId", quoter}, {"assignedManagerUserId", owner}, {"reason", "A large customer"}, {"status", "pending"},
          {"requestedAt", now}, {"schemaVersion", 1}},
         QStringLiteral("customerTitle"), 1000, QStringLiteral("requestedFromExistingOfferDetail"), Value("yes"), {}},
        {QStringLiteral("the offer PDF's company profile"), QStringLiteral("owner"), QStringLiteral("companies/firmA/offer_company_profile/profile"),
         Write::Merge, {{"companyName", "Acme Tanks"}, {"updatedAt", FieldValue::serverTimestamp()}}, QStringLiteral("companyName"), 1000,
         QStringLiteral("phone"), Value(5551112233LL), {}},
        {QStringLiteral("the archive e-mail settings"), QStringLiteral("owner"), QStringLiteral("companies/firmA/offer_archive_config/settings"),
         Write::Merge, {{"enabled", false}, {"smtpHost", "mail.a.test"}, {"smtpPort", 587}}, QStringLiteral("smtpHost"), 253,
         QStringLiteral("smtpPort"), Value("587"),
         {{QStringLiteral("a recipient list of maps"), {{"enabled", false}, {"recipientEmails", ArrayValue{MapValue{{"to", "x@a.test"}}}}}}}},
        {QStringLiteral("the firm's settings"), QStringLiteral("owner"), kRoot + QStringLiteral("/organization_settings/global"), Write::Merge,
         {{"kdvRate", 20}, {"updatedAt", FieldValue::serverTimestamp()}}, {}, 0, QStringLiteral("kdvRate"), Value("20"),
         {{QStringLiteral("a payment type with a field of its own"),
           {{"kdvRate", 20}, {"paymentTypeConfigs", ArrayValue{MapValue{{"label", "Cash"}, {"adjustmentPercent", 0}, {"note", "x"}}}}}}}},
        {QStringLiteral("a configurator template"), QStringLiteral("owner"), kRoot + QStringLiteral("/configurator_templates/a2_0_b2_0_h2_0"),
         Write::Create,
         {{"description", "Two by two"}, {"aFull", 2}, {"aHalf", false}, {"bFull", 2}, {"bHalf", false}, {"hFull", 2}, {"hHalf", false},
          {"createdAt", FieldValue::serverTimestamp()}, {"updatedAt", FieldValue::serverTimestamp()}, {"createdBy", owner},
          {"updatedBy", owner}, {"schemaVersion", 1}},
         QStringLiteral("description"), 320, QStringLiteral("aHalf"), Value(0), {}},
    };
    // The application's own write of an order's access list, as fields of the stored order.
    Row orderRow{QStringLiteral("an order"), QStringLiteral("owner"), kRoot + QStringLiteral("/orders/ord1"), Write::Update, {},
                 QStringLiteral("specialNotes"), 10000, QStringLiteral("visibleToUserIds"), Value(member), {}};
    // Fills the control that was left empty above, which has to happen before check() reads its
    // first field. Only the first segment of a path is kept, and emplace ignores a second path
    // with the same one, so this relies on updates of whole top-level fields.
    for (const auto &[path, update] : features::orders::OrderDetailController::fieldUpdates(order, shared))
        orderRow.control.emplace(path.segments().front(), update);
    // Built after the loop because it copies the finished control. The extra field "by" sits
    // inside an element of the array, where a check of the top-level names would miss it.
    orderRow.more.push_back({QStringLiteral("a production run with a field of its own"),
                             with(orderRow.control, QStringLiteral("productionRuns"),
                                  ArrayValue{MapValue{{"revisionNumber", 1}, {"startedAt", "2024-05-06T08:00:00.000"}, {"by", "me"}}})});

    for (const Row &row : rows)
        check(row);
    check(orderRow);

    // The root's record: a member's merge of anything at all is refused, whatever its name.
    for (const MapValue &attack : {MapValue{{"бig", QString(200 * 1024, QLatin1Char('x'))}}, MapValue{{lookAlike(QStringLiteral("isManager")), true}},
                                   MapValue{{"name", "Root"}}}) {
        // The last map holds just "name", which the same member may change in their own record, so
        // here the refusal must come from whose record it is.
        EXPECT_EQ(write(QStringLiteral("member"), userPath(owner), Write::Merge, attack), kDenied);
    }
    EXPECT_FALSE(stored(userPath(owner)).count(QStringLiteral("бig")));
}

// An older document keeps the fields it has: the application's own writes to it go through as
// long as they leave those fields as they are.
TEST_P(CraftedFields, AnOlderDocumentWithFieldsOfItsOwnStaysWritable)
{
    // Seeded as the operator, since the member could not store fields outside the known set.
    const QString path = userPath(uid("member"));
    succeed(operatorStore().doc(path).set({{"legacyNote", "from an older version"}, {"nickname", QString(300, QLatin1Char('n'))}},
                                          cloud::SetOptions::merge()));
    // The merge sends one field, but the resulting document still contains the old ones. Checking
    // the names in the whole result would refuse this, so what counts has to be the fields that
    // change.
    EXPECT_EQ(write(QStringLiteral("member"), path, Write::Merge, {{"name", "Renamed"}}), QString());
    EXPECT_EQ(write(QStringLiteral("member"), path, Write::Merge, {{"legacyNote", "changed"}}), kDenied);
    // Confirms that the refused change left the old text alone and that the rename before it is
    // still there.
    EXPECT_EQ(stored(path).at(QStringLiteral("legacyNote")), Value("from an older version"));
    EXPECT_EQ(stored(path).at(QStringLiteral("name")), Value("Renamed"));
}

// Every path that stores a day of the plan takes real days of the plan's years in the ten-character
// form, and nothing else: the planned days of an order, written as the application plans them,
// and the day of a reservation, created and moved.
TEST_P(CraftedFields, EveryPathThatStoresADayTakesOnlyRealDays)
{
    const Order order = approvedOrder(QStringLiteral("ord2"));
    const QString orderPath = kRoot + QStringLiteral("/orders/ord2");
    succeed(operatorStore().doc(orderPath).set(features::orders::OrderJson::toFirestore(order)));
    const QStringList days{QStringLiteral("2024-06-03"), QStringLiteral("2024-06-04")};
    // The plan is made by the application's own code, so the control carries whatever fields go
    // with the planned days instead of a list kept by hand.
    const std::optional<Order> planned = features::orders::OrderDetailLifecycleOps::datedOnKeys(order, ownerUser(), uid("owner"), days,
                                                                                               orderfixtures::at(5), std::nullopt);
    // Has to be fatal, because the optional is dereferenced right below.
    ASSERT_TRUE(planned);
    MapValue control;
    for (const auto &[path, update] : features::orders::OrderDetailController::fieldUpdates(order, *planned))
        control.emplace(path.segments().front(), update);
    // The bad keys below are meant to replace this field of a real update. If the control lacked
    // it, they would be added to an unrelated write and their refusal would prove little.
    ASSERT_TRUE(control.count(QStringLiteral("plannedAssemblyDateKeys")));

    // The bad key stands second, after a good one, so checking the first element alone is not
    // enough.
    for (const QString &bad : malformedDayKeys()) {
        EXPECT_EQ(write(QStringLiteral("owner"), orderPath, Write::Update,
                        with(control, QStringLiteral("plannedAssemblyDateKeys"), ArrayValue{days.first(), bad})),
                  kDenied)
            << "planned days with \"" << bad.toStdString() << "\"";
    }
    // Here the day keys stay valid and the instant stored beside them is replaced, so the instant
    // needs a check of its own.
    for (const auto &[what, day] : malformedDays())
        EXPECT_EQ(write(QStringLiteral("owner"), orderPath, Write::Update, with(control, QStringLiteral("plannedAssemblyDate"), day)), kDenied)
            << what.toStdString();
    // Read before the valid plan is written, while the order should still be as it was seeded,
    // without a planned date.
    EXPECT_FALSE(stored(orderPath).count(QStringLiteral("plannedAssemblyDate")));
    EXPECT_EQ(write(QStringLiteral("owner"), orderPath, Write::Update, control), QString());
    EXPECT_EQ(stored(orderPath).at(QStringLiteral("plannedAssemblyDateKeys")), Value(ArrayValue{days.at(0), days.at(1)}));

    const QString reservation = kRoot + QStringLiteral("/assembly_reservations/r2");
    const Timestamp now = Timestamp::now();
    const MapValue day{{"id", "r2"}, {"reservationDate", "2024-06-03"}, {"type", "placeholder"}, {"customerName", "Kaya"},
                       {"createdByUserId", uid("owner")}, {"createdAt", now}, {"updatedAt", now}};
    // As each of these is refused, the document stays absent and every attempt is a true create.
    // The valid create after the loop then provides the reservation that the updates need.
    for (const QString &bad : malformedDayKeys())
        EXPECT_EQ(write(QStringLiteral("owner"), reservation, Write::Create, with(day, QStringLiteral("reservationDate"), bad)), kDenied)
            << "a new reservation on \"" << bad.toStdString() << "\"";
    EXPECT_EQ(write(QStringLiteral("owner"), reservation, Write::Create, day), QString());
    // Moving a reservation sends two fields rather than a whole document, so the day must be
    // checked on this path too.
    for (const QString &bad : malformedDayKeys())
        EXPECT_EQ(write(QStringLiteral("owner"), reservation, Write::Update, {{"reservationDate", bad}, {"updatedAt", Timestamp::now()}}), kDenied)
            << "a reservation moved to \"" << bad.toStdString() << "\"";
    // The same two fields with a real day go through, which ties the refusals above to the day
    // alone.
    EXPECT_EQ(write(QStringLiteral("owner"), reservation, Write::Update, {{"reservationDate", "2024-06-05"}, {"updatedAt", Timestamp::now()}}),
              QString());
    EXPECT_EQ(stored(reservation).at(QStringLiteral("reservationDate")), Value("2024-06-05"));
}

// Runs each test of the fixture once for every mode that allModes() lists, with modeName supplying
// the readable suffix.
INSTANTIATE_TEST_SUITE_P(Modes, CraftedFields, allModes(), modeName);

} // namespace
