#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/field_value.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// A merge that adds one to the document's "n", creating it at 1.
inline cloud::Mutation incrementN(const QString &path)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(path);
    mutation.data = cloud::MapValue{{QStringLiteral("n"), cloud::FieldValue::increment(qint64(1))}};
    mutation.mergeMask = std::vector<cloud::FieldPath>{cloud::FieldPath::fromDotted(QStringLiteral("n"))};
    return mutation;
}

// What every engine's commitGroup keeps, whatever it stores in. `open` gives a new handle on the
// same store each time, so what the group wrote is read back as another handle (or a restarted
// server) finds it: each commit in the order given, each failing alone and writing nothing then
// (a refusal, a stale read, an id settled as not saved), each id recorded with its own writes
// (twice in one group or across groups, it lands once), a commit's guard reading what the
// commits before it wrote, the outbox holding only what the commits that stood enqueued, under
// the numbers their results carry, and the change log listing every write in commit order.
inline void expectAGroupAppliesEachCommitAloneInOrder(const std::function<std::unique_ptr<cloud::DocumentEngine>()> &open)
{
    using namespace cloud;
    const auto enqueueing = [](bool refuse) -> DocumentEngine::CommitGuard {
        return [refuse](DocumentEngine::CommitView &view) {
            for (const DocumentEngine::PendingWrite &write : view.writes()) {
                DocumentEngine::OutboxEntry entry;
                entry.trigger = QStringLiteral("count");
                entry.path = write.path;
                entry.after = write.after->fields;
                entry.createdBy = QStringLiteral("ada");
                entry.writtenBy = QStringLiteral("ada");
                view.enqueue(entry);
            }
            if (refuse)
                throw BackEndException(QStringLiteral("test"), QStringLiteral("permission-denied"), QStringLiteral("no"));
        };
    };
    const auto failure = [](const DocumentEngine::CommitOutcome &outcome) {
        if (!outcome.failure)
            return QString();
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const BackEndException &e) {
            return e.code();
        } catch (...) {
            return QStringLiteral("(not a back end failure)");
        }
    };
    Mutation stale;
    stale.kind = Mutation::Kind::Verify;
    stale.path = ResourcePath::document(QStringLiteral("c/counter"));
    stale.expectedVersion = 0; // it will exist by then: an earlier commit of the group made it
    const auto request = [](std::vector<Mutation> mutations, const QString &id, DocumentEngine::CommitGuard guard = {}) {
        return DocumentEngine::CommitRequest{std::move(mutations), QStringLiteral("ada"), std::move(guard), id};
    };
    // What a later commit's guard finds of a document the group wrote before it.
    std::optional<qint64> seen;
    const DocumentEngine::CommitGuard reading = [&seen](DocumentEngine::CommitView &view) {
        const std::optional<StoredDocument> counter = view.before().get(ResourcePath::document(QStringLiteral("c/counter")));
        seen = counter ? counter->fields.at(QStringLiteral("n")).toInteger() : -1;
    };
    qint64 before = 0;
    std::vector<std::pair<qint64, QString>> numbered;
    {
        const std::unique_ptr<DocumentEngine> engine = open();
        EXPECT_FALSE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("settled")));
        before = engine->latestSequence();
        const std::vector<DocumentEngine::CommitRequest> group{
            request({incrementN(QStringLiteral("c/counter"))}, QStringLiteral("k1"), enqueueing(false)),
            request({incrementN(QStringLiteral("c/counter")), incrementN(QStringLiteral("c/refused"))}, QStringLiteral("k2"), enqueueing(true)),
            request({stale, incrementN(QStringLiteral("c/stale"))}, QStringLiteral("k3")),
            request({incrementN(QStringLiteral("c/counter"))}, QStringLiteral("k1"), enqueueing(false)),
            request({incrementN(QStringLiteral("c/late"))}, QStringLiteral("settled")),
            request({incrementN(QStringLiteral("c/counter")), incrementN(QStringLiteral("c/other"))}, QStringLiteral("k4"), enqueueing(false)),
            request({incrementN(QStringLiteral("c/seen"))}, QStringLiteral("k6"), reading),
        };
        const std::vector<DocumentEngine::CommitOutcome> outcomes = engine->commitGroup(group);
        ASSERT_EQ(outcomes.size(), group.size());
        EXPECT_EQ(failure(outcomes[0]), QString());
        EXPECT_TRUE(outcomes[0].result.applied);
        EXPECT_EQ(failure(outcomes[1]), QStringLiteral("permission-denied"));
        EXPECT_EQ(failure(outcomes[2]), QStringLiteral("aborted"));
        EXPECT_EQ(failure(outcomes[3]), QString());
        EXPECT_FALSE(outcomes[3].result.applied);
        EXPECT_TRUE(outcomes[3].result.outbox.empty());
        EXPECT_EQ(failure(outcomes[4]), QStringLiteral("failed-precondition"));
        EXPECT_EQ(failure(outcomes[5]), QString());
        ASSERT_EQ(outcomes[5].result.outbox.size(), 2u);
        EXPECT_EQ(failure(outcomes[6]), QString());
        EXPECT_EQ(seen, std::optional<qint64>(2));
        for (const size_t i : {size_t(0), size_t(5)}) {
            for (const DocumentEngine::OutboxEntry &entry : outcomes[i].result.outbox)
                numbered.emplace_back(entry.id, entry.path.toString());
        }

        // Alone in its group, a refused commit writes nothing either, and the next group goes on.
        const std::vector<DocumentEngine::CommitOutcome> alone =
            engine->commitGroup({request({incrementN(QStringLiteral("c/alone"))}, QStringLiteral("k5"), enqueueing(true))});
        EXPECT_EQ(failure(alone[0]), QStringLiteral("permission-denied"));

        // Across groups too, the id answers as it first did.
        const std::vector<DocumentEngine::CommitOutcome> again = engine->commitGroup({request({incrementN(QStringLiteral("c/counter"))}, QStringLiteral("k4"))});
        EXPECT_FALSE(again[0].failure);
        EXPECT_FALSE(again[0].result.applied);
    }
    const std::unique_ptr<DocumentEngine> engine = open();
    const auto stored = [&](const QString &path) {
        std::optional<StoredDocument> doc;
        engine->read([&](DocumentEngine::Reader &reader) { doc = reader.get(ResourcePath::document(path)); });
        return doc;
    };
    ASSERT_TRUE(stored(QStringLiteral("c/counter")));
    EXPECT_EQ(stored(QStringLiteral("c/counter"))->fields.at(QStringLiteral("n")).toInteger(), 2);
    for (const char *gone : {"c/refused", "c/stale", "c/late", "c/alone"})
        EXPECT_FALSE(stored(QString::fromLatin1(gone))) << gone;
    EXPECT_TRUE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("k1")));
    EXPECT_FALSE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("k2")));
    EXPECT_FALSE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("k3")));
    EXPECT_TRUE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("k4")));
    EXPECT_FALSE(engine->settleCommit(QStringLiteral("ada"), QStringLiteral("k5")));

    // Each result's entries under the numbers the outbox keeps them by: finishing a run by its
    // number must finish that run and no other.
    std::vector<std::pair<qint64, QString>> pending;
    for (const DocumentEngine::OutboxEntry &entry : engine->pendingWork())
        pending.emplace_back(entry.id, entry.path.toString());
    EXPECT_EQ(pending, numbered);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].second, QStringLiteral("c/counter"));
    EXPECT_EQ(pending[1].second, QStringLiteral("c/counter"));
    EXPECT_EQ(pending[2].second, QStringLiteral("c/other"));

    QStringList changed;
    for (const ResourcePath &path : engine->changesSince(before).paths)
        changed << path.toString();
    EXPECT_EQ(changed, (QStringList{QStringLiteral("c/counter"), QStringLiteral("c/counter"), QStringLiteral("c/other"), QStringLiteral("c/seen")}));
}

} // namespace testsupport
