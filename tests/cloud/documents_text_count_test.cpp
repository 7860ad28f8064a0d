// Computed fields, the substring index and counts: whichever way the store answers a
// "text-contains" filter (the trigram index driving, a row test per candidate, a needle too short
// for trigrams) and however it counts (from index rows alone, or from the documents), the answer
// must be what a plain filter, sort and count over every document gives.
#include "tests/cloud/store_test_support.h"

#include "cloud/documents/index_plan.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/store_file.h"

#include <QFile>
#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <random>

using namespace cloud;
using namespace storetest;

namespace {

// The plan is keyed by this id while references use the full path below, so the id has to stay
// that path's last segment.
const QString kCollectionId = QStringLiteral("texts");
const QString kCollection = QStringLiteral("firms/f1/texts");

// The plain model of one document. fieldsOf() turns it into stored fields, while admits() judges
// it directly, without going through the store or the computed fields.
struct Doc {
    QString name;
    QString phone;
    QString owner;
    QStringList granted;
    int rank = 0;
    bool listed = true;
};

// The computed fields the tests register: the folded texts (lower case name, the phone and its
// digits) and a rank key that leaves unlisted documents out, as the lists' keys do.
std::optional<Value> foldedTexts(const MapValue &fields)
{
    // Each text is followed by its digits: "+90 (532) 555 12 34" yields itself and "905325551234".
    // A document with neither field yields an empty array, not a missing value.
    ArrayValue texts;
    for (const char *key : {"name", "phone"}) {
        const auto it = fields.find(QString::fromLatin1(key));
        if (it == fields.end() || !it->second.isString())
            continue;
        const QString text = it->second.toString().toLower();
        texts.emplace_back(text);
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += c;
        }
        // A text without digits adds nothing more, and one that is all digits, such as "1", is not
        // listed twice.
        if (!digits.isEmpty() && digits != text)
            texts.emplace_back(digits);
    }
    return Value(std::move(texts));
}

// The key is a string, so the rank is padded to six digits to make text order equal number order:
// 20 gives "r000020" and 100 gives "r000100", whereas unpadded "r100" would sort before "r20".
// This holds for ranks from 0 to 999999.
std::optional<Value> rankKey(const MapValue &fields)
{
    // Only a boolean false withholds the key. A missing field counts as listed, which fits
    // fieldsOf(), where the field is written just for unlisted documents.
    const auto listed = fields.find(QStringLiteral("listed"));
    if (listed != fields.end() && listed->second.isBoolean() && !listed->second.toBool())
        return std::nullopt;
    const auto rank = fields.find(QStringLiteral("rank"));
    if (rank == fields.end())
        return std::nullopt;
    return Value(QStringLiteral("r%1").arg(rank->second.toInteger(), 6, 10, QLatin1Char('0')));
}

// The two pairs combine each way a member may see a document, as owner or through a grant, with
// the rank order. They match the two hints that Probe::restriction() gives.
IndexPlan::Collection textPlan()
{
    IndexPlan::Collection plan{kCollectionId,
                               {QStringLiteral("owner"), QStringLiteral("granted"), QStringLiteral("@rank")},
                               {{QStringLiteral("owner"), QStringLiteral("@rank"), IndexPlan::Pair::Match::Equals},
                                {QStringLiteral("granted"), QStringLiteral("@rank"), IndexPlan::Pair::Match::ArrayContains}}};
    plan.computed = {IndexPlan::Computed{QStringLiteral("@texts"), QStringLiteral("1"), foldedTexts},
                     IndexPlan::Computed{QStringLiteral("@rank"), QStringLiteral("1"), rankKey}};
    // This must name one of the computed fields above, and it is the field that Probe::apply()
    // filters with ContainsText.
    plan.textField = QStringLiteral("@texts");
    return plan;
}

// One query and the same question answered by brute force.
struct Probe {
    // One matching needle is enough, and an empty list means no text filter. Needles are written
    // in lower case because the texts they are compared with are folded.
    QStringList needles;
    std::optional<QString> owner;
    bool ordered = true;
    bool descending = true;
    std::optional<int> limit;
    // A member who sees its own documents and those granted to it, as the offers' and orders'
    // rules restrict a list.
    std::optional<QString> member;

    // The member is left out of the query here; run() and count() hand it to the reader separately
    // as a restriction.
    Query apply(Query q) const
    {
        if (!needles.isEmpty()) {
            // A single needle goes in as a plain string and several as an array, so both forms of
            // the operator's operand are exercised.
            if (needles.size() == 1) {
                q = q.where(QStringLiteral("@texts"), Query::Operator::ContainsText, needles.front());
            } else {
                ArrayValue list;
                for (const QString &n : needles)
                    list.emplace_back(n);
                q = q.where(QStringLiteral("@texts"), Query::Operator::ContainsText, Value(list));
            }
        }
        if (owner)
            q = q.whereEqualTo(QStringLiteral("owner"), *owner);
        if (ordered)
            q = q.orderBy(QStringLiteral("@rank"), descending ? Query::Direction::Descending : Query::Direction::Ascending);
        if (limit)
            q = q.limit(*limit);
        return q;
    }

    ListRestriction restriction() const
    {
        if (!member)
            return {};
        const QString uid = *member;
        // The id is captured by copy because the predicate outlives this call. It accepts a
        // document if either condition holds, and each hint names one of those conditions, so
        // candidates have to come from both hints together.
        return ListRestriction{[uid](const StoredDocument &doc) {
                                   const auto owner = doc.fields.find(QStringLiteral("owner"));
                                   if (owner != doc.fields.end() && owner->second.isString() && owner->second.toString() == uid)
                                       return true;
                                   const auto granted = doc.fields.find(QStringLiteral("granted"));
                                   if (granted == doc.fields.end() || !granted->second.isArray())
                                       return false;
                                   const ArrayValue &ids = granted->second.toArray();
                                   return std::any_of(ids.begin(), ids.end(), [&](const Value &v) { return v.isString() && v.toString() == uid; });
                               },
                               {IndexHint::equals(QStringLiteral("owner"), uid), IndexHint::arrayContains(QStringLiteral("granted"), uid)},
                               true};
    }

    // The texts are worked out again from the Doc instead of calling foldedTexts(), so a mistake
    // in the computed field shows up as a difference and is not repeated on both sides.
    bool admits(const Doc &d) const
    {
        if (!needles.isEmpty()) {
            QStringList texts{d.name.toLower(), d.phone.toLower()};
            // The loop runs over a copy because its body appends to texts, which would otherwise
            // disturb the iteration.
            for (const QString &t : QStringList(texts)) {
                QString digits;
                for (const QChar c : t) {
                    if (c.isDigit())
                        digits += c;
                }
                // An empty digit string may be added here. It does no harm, since the needles used
                // are not empty and so are not found in it.
                texts.append(digits);
            }
            const bool found = std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
                return std::any_of(needles.begin(), needles.end(), [&](const QString &n) { return t.contains(n); });
            });
            if (!found)
                return false;
        }
        if (owner && d.owner != *owner)
            return false;
        if (member && d.owner != *member && !d.granted.contains(*member))
            return false;
        // An unlisted document has no "@rank" key, so ordering by that key drops it. An unordered
        // query keeps it.
        return !ordered || d.listed;
    }

    // With whole set the limit is ignored, which is what a count is compared with; otherwise the
    // list is cut as the query's would be.
    QStringList expected(const QMap<QString, Doc> &docs, bool whole) const
    {
        // The pointers refer into docs, which stays unchanged while they are in use.
        std::vector<std::pair<QString, const Doc *>> hits;
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            if (admits(it.value()))
                hits.emplace_back(it.key(), &it.value());
        }
        std::sort(hits.begin(), hits.end(), [&](const auto &a, const auto &b) {
            if (ordered && a.second->rank != b.second->rank)
                return descending ? a.second->rank > b.second->rank : a.second->rank < b.second->rank;
            // Equal ranks are ordered by id in the same direction as the rank. With d0003 and
            // d0007 both at rank 20, a descending query puts d0007 first. Without an order, ids
            // ascend.
            return ordered && descending ? a.first > b.first : a.first < b.first;
        });
        QStringList ids;
        for (const auto &h : hits)
            ids.append(h.first);
        if (limit && !whole && ids.size() > *limit)
            ids = ids.mid(0, *limit);
        return ids;
    }
};

class TextAndCount : public StoreFixture {
protected:
    void SetUp() override
    {
        // The plan has to be registered before the engine is built, because the next statement
        // passes it the application's plan.
        IndexPlan::registerInApplication(textPlan());
        client_ = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file(), StoreFile::Options{}, IndexPlan::application()),
                                                         nullptr);
    }

    CollectionReference texts() { return CollectionReference(client_, ResourcePath::collection(kCollection)); }

    static MapValue fieldsOf(const Doc &d)
    {
        ArrayValue granted;
        for (const QString &g : d.granted)
            granted.emplace_back(g);
        MapValue m{{"name", d.name}, {"phone", d.phone}, {"owner", d.owner}, {"granted", granted}, {"rank", d.rank}};
        if (!d.listed)
            m.emplace(QStringLiteral("listed"), false);
        return m;
    }

    // Short words of few letters, so that a needle of one to four letters is found in a few
    // documents or in many.
    Doc randomDoc()
    {
        // Gives a number from 0 to n - 1, so n must be at least 1.
        const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
        // Needles can span syllables: "ka", "ra" and "su" in a row contain "aras". The capitals
        // give the lower case folding something to do.
        static const QStringList syllables = {QStringLiteral("ka"), QStringLiteral("ra"), QStringLiteral("İz"), QStringLiteral("mi"),
                                              QStringLiteral("ro"), QStringLiteral("su"), QStringLiteral("Qx")};
        Doc d;
        const int words = 1 + any(3);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                d.name += QLatin1Char(' ');
            // n is drawn once in the initialiser. Drawing it in the condition would change the
            // bound on each pass.
            for (int s = 0, n = 1 + any(3); s < n; ++s)
                d.name += syllables[any(syllables.size())];
        }
        // The digits run together as "905...", so the needle "905" matches each random document
        // through its digits, although the written phone has " (" between the 0 and the 5.
        d.phone = QStringLiteral("+90 (5%1) %2").arg(any(10)).arg(any(1000), 3, 10, QLatin1Char('0'));
        d.owner = QStringLiteral("u%1").arg(any(6));
        for (int g = 0, n = any(3); g < n; ++g) {
            const QString id = QStringLiteral("u%1").arg(any(6));
            if (!d.granted.contains(id))
                d.granted.append(id);
        }
        // With 300 possible ranks for the 600 documents of the first fill, some ranks must repeat,
        // so the tie order by id is tested too.
        d.rank = any(300);
        d.listed = any(10) != 0;
        return d;
    }

    // Changes the store and then the model, which must stay in step for compare() to mean
    // anything. No document means deletion, also of an id that was never written.
    void write(const QString &id, const std::optional<Doc> &doc)
    {
        if (doc) {
            succeed(texts().doc(id).set(fieldsOf(*doc)));
            model_[id] = *doc;
        } else {
            succeed(texts().doc(id).deleteDocument());
            model_.remove(id);
        }
    }

    Probe randomProbe()
    {
        const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
        // The pieces run from one to four characters, so some are too short for a trigram. "a r"
        // crosses a word boundary, and "zz" occurs in no random document, which covers the empty
        // answer.
        static const QStringList pieces = {QStringLiteral("k"),    QStringLiteral("ka"),  QStringLiteral("kar"), QStringLiteral("aras"),
                                           QStringLiteral("iz"),   QStringLiteral("izmi"), QStringLiteral("qxqx"), QStringLiteral("zz"),
                                           QStringLiteral("905"),  QStringLiteral("5"),    QStringLiteral("(53"), QStringLiteral("rosu"),
                                           QStringLiteral("a r"), QStringLiteral("mim")};
        Probe p;
        // The two needles may turn out to be the same piece, so a repeated needle is covered as
        // well.
        const int needles = any(4) == 0 ? 2 : 1;
        for (int i = 0; i < needles; ++i)
            p.needles.append(pieces[any(pieces.size())]);
        if (any(5) == 0)
            p.needles.clear();
        if (any(4) == 0)
            p.owner = QStringLiteral("u%1").arg(any(6));
        p.ordered = any(6) != 0;
        p.descending = any(3) != 0;
        // A limit comes only with an order, so unordered queries are compared in full.
        if (p.ordered && any(4) != 0)
            p.limit = 1 + any(40);
        if (any(3) == 0)
            p.member = QStringLiteral("u%1").arg(any(6));
        return p;
    }

    // Goes to the engine's reader directly so that the restriction can be passed along with the
    // matcher.
    QStringList run(const Probe &p)
    {
        const QueryDefinition definition = p.apply(texts()).definition();
        const QueryMatcher matcher(definition);
        std::vector<StoredDocument> docs;
        // The documents are moved out of the callback into a local, which relies on read() having
        // run the callback by the time it returns.
        client_->engine().read([&](DocumentEngine::Reader &reader) { docs = reader.query(matcher, p.restriction()); });
        QStringList ids;
        for (const StoredDocument &d : docs)
            ids.append(d.path.lastSegment());
        return ids;
    }

    qint64 count(const Probe &p)
    {
        const QueryMatcher matcher(p.apply(texts()).definition());
        // Starts at -1 so that a callback that did not run cannot pass for a count of zero.
        qint64 counted = -1;
        client_->engine().read([&](DocumentEngine::Reader &reader) { counted = reader.count(matcher, p.restriction()); });
        return counted;
    }

    // A failed ASSERT leaves this function but not the test that called it, so a later round still
    // runs after an earlier one has failed.
    void compare(int probes, const char *round)
    {
        for (int i = 0; i < probes; ++i) {
            const Probe p = randomProbe();
            ASSERT_EQ(run(p), p.expected(model_, false))
                << round << " query " << i << " needles " << p.needles.join(QLatin1Char('|')).toStdString() << " limit " << p.limit.value_or(-1)
                << " member " << p.member.value_or(QString()).toStdString();
            // The count is expected to ignore the probe's limit even though the query carries it:
            // 50 matches with a limit of 10 must count as 50.
            ASSERT_EQ(count(p), qint64(p.expected(model_, true).size()))
                << round << " count " << i << " needles " << p.needles.join(QLatin1Char('|')).toStdString() << " member "
                << p.member.value_or(QString()).toStdString();
        }
    }

    // The fixed seed makes a failing probe repeatable. Documents, probes and the test's own draws
    // share this generator, so adding or reordering a draw changes what follows it.
    std::mt19937 rng_{20261217};
    // What the store should hold, by id. Only write() keeps it up to date.
    QMap<QString, Doc> model_;
    std::shared_ptr<LocalDocumentBackend> client_;
};

} // namespace

TEST_F(TextAndCount, EverySearchAndCountGivesTheBruteForceAnswerAsDocumentsChange)
{
    for (int i = 0; i < 600; ++i)
        write(QStringLiteral("d%1").arg(i, 4, 10, QLatin1Char('0')), randomDoc());
    compare(400, "first");

    // Rewrites move documents in and out of every needle's rows; deletions take their rows away.
    const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
    for (int i = 0; i < 300; ++i) {
        // Ids go up to d0699 while the first fill stops at d0599, so this round also adds new
        // documents and may delete ones that do not exist.
        const QString id = QStringLiteral("d%1").arg(any(700), 4, 10, QLatin1Char('0'));
        // The optional is spelled out because std::nullopt and a Doc have no common type for the
        // conditional.
        write(id, any(4) == 0 ? std::nullopt : std::optional<Doc>(randomDoc()));
    }
    compare(400, "after changes");
}

TEST_F(TextAndCount, ARowIsReadForANeedleAndAComputedKeyPlacesACursor)
{
    Doc a{QStringLiteral("İzmir Su"), QStringLiteral("+90 (532) 555 12 34"), QStringLiteral("u1"), {}, 10, true};
    Doc b{QStringLiteral("Karasu"), QStringLiteral("0212 000"), QStringLiteral("u2"), {QStringLiteral("u1")}, 20, true};
    // Its rank is the highest of the three, so it would come first in a descending list if being
    // unlisted did not exclude it.
    Doc hidden{QStringLiteral("Kara Deniz"), QStringLiteral("1"), QStringLiteral("u1"), {}, 30, false};
    write(QStringLiteral("a"), a);
    write(QStringLiteral("b"), b);
    write(QStringLiteral("h"), hidden);

    // The digits of a phone written with spaces and brackets.
    EXPECT_EQ(value(texts().where(QStringLiteral("@texts"), Query::Operator::ContainsText, QStringLiteral("5325551234")).get()).size(), 1);
    // A computed key orders, and an unlisted document has none.
    const QuerySnapshot byRank = value(texts().orderBy(QStringLiteral("@rank"), Query::Direction::Descending).get());
    // Stops the test here on a wrong size, since the lines below index into the result.
    ASSERT_EQ(byRank.size(), 2);
    EXPECT_EQ(byRank.docs()[0].id(), QStringLiteral("b"));
    // A cursor at a document reads its computed key.
    const QuerySnapshot after = value(texts().orderBy(QStringLiteral("@rank"), Query::Direction::Descending).startAfter(byRank.docs()[0]).get());
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.docs()[0].id(), QStringLiteral("a"));
    // A stored field of a computed field's name is not the computed field.
    MapValue forged = fieldsOf(a);
    // If the stored value were used, "r999999" would sort above b's "r000020" and put a first.
    forged.emplace(QStringLiteral("@rank"), QStringLiteral("r999999"));
    // Written past write(), as a Doc cannot express the extra field. The model is not told, which
    // is acceptable because this test does not call compare().
    succeed(texts().doc(QStringLiteral("a")).set(forged));
    EXPECT_EQ(value(texts().orderBy(QStringLiteral("@rank"), Query::Direction::Descending).limit(1).get()).docs()[0].id(), QStringLiteral("b"));

    // A changed name moves the document out of a needle's rows and into another's.
    Doc renamed = b;
    renamed.name = QStringLiteral("Roma");
    write(QStringLiteral("b"), renamed);
    // The old name must be gone from the index, not merely joined by the new one. "Kara Deniz"
    // does not contain this needle either.
    EXPECT_EQ(value(texts().where(QStringLiteral("@texts"), Query::Operator::ContainsText, QStringLiteral("karasu")).count()), 0);
    EXPECT_EQ(value(texts().where(QStringLiteral("@texts"), Query::Operator::ContainsText, QStringLiteral("rom")).count()), 1);
}

TEST_F(TextAndCount, AStoreWithoutTheSubstringIndexGetsItOnOpening)
{
    write(QStringLiteral("a"), Doc{QStringLiteral("Karasu"), QStringLiteral("1"), QStringLiteral("u1"), {}, 1, true});
    // Lets go of the fixture's store before the file is altered through a separate connection.
    client_.reset();
    // A store laid out before the index: its rows go, and the plan recorded is an older one.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE doc_text; UPDATE meta SET value = 'older' WHERE key = 'index_plan'", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the store is opened again, so that this connection holds nothing on the file.
    sqlite3_close(raw);
    // The plan registered in SetUp() still applies and differs from the recorded 'older', which is
    // what tells the opening store to lay its index out again.
    client_ = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file(), StoreFile::Options{}, IndexPlan::application()),
                                                     nullptr);
    // Nothing is written after reopening, so the match has to come from the document that was
    // already in the file.
    EXPECT_EQ(value(texts().where(QStringLiteral("@texts"), Query::Operator::ContainsText, QStringLiteral("karasu")).count()), 1);
}
