#include "core/utils/shown_copy_update.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/transaction.h"

#include <set>

namespace core {

ShownCopyUpdate::FieldUpdates ShownCopyUpdate::changedFields(const cloud::MapValue &before, const cloud::MapValue &after)
{
    std::set<QString> keys;
    for (const auto &[key, value] : before)
        keys.insert(key);
    for (const auto &[key, value] : after)
        keys.insert(key);
    FieldUpdates updates;
    for (const QString &key : keys) {
        const auto was = before.find(key);
        const auto is = after.find(key);
        if (is == after.end())
            updates.emplace_back(cloud::FieldPath({key}), cloud::FieldValue::deleteField());
        else if (was == before.end() || !(was->second == is->second))
            updates.emplace_back(cloud::FieldPath({key}), is->second);
    }
    return updates;
}

namespace {

// What one attempt of the transaction found: the stored fields, and whether the edits went on.
struct Attempt {
    std::vector<cloud::MapValue> stored;
    std::optional<cloud::MapValue> stale;
    bool written = false;
};

std::optional<cloud::Value> fieldOf(const cloud::MapValue &fields, const QString &key)
{
    const auto found = fields.find(key);
    return found == fields.end() ? std::nullopt : std::optional<cloud::Value>(found->second);
}

// A coroutine of its own taking copies, as every transaction body of the tree: a body must not
// reach back into a closure or frame that GCC 12 may have moved.
QCoro::Task<Attempt> attempt(cloud::Transaction &transaction, std::vector<ShownCopyUpdate::Edit> edits)
{
    Attempt outcome;
    std::vector<cloud::DocumentSnapshot> snapshots;
    for (const ShownCopyUpdate::Edit &edit : edits) {
        QCoro::Task<cloud::DocumentSnapshot> reading = transaction.get(edit.document);
        snapshots.push_back(co_await std::move(reading));
    }
    std::vector<ShownCopyUpdate::FieldUpdates> updates;
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!snapshots[i].exists())
            co_return outcome;
        const cloud::MapValue stored = snapshots[i].data();
        std::optional<cloud::MapValue> compared;
        try {
            compared = edits[i].readAs ? edits[i].readAs(stored) : stored;
        } catch (const std::exception &) {
            // A stored document the model cannot read is no copy the screen could have shown.
        }
        updates.push_back(ShownCopyUpdate::changedFields(edits[i].before, edits[i].after));
        for (const auto &[path, value] : updates.back()) {
            const QString key = path.segments().front();
            if (!compared || (!edits[i].unchecked.contains(key) && fieldOf(*compared, key) != fieldOf(edits[i].before, key))) {
                outcome.stale = stored;
                co_return outcome;
            }
        }
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        cloud::MapValue stored = snapshots[i].data();
        for (const auto &[path, value] : updates[i]) {
            const QString key = path.segments().front();
            if (value.isSentinel())
                stored.erase(key);
            else
                stored[key] = value;
        }
        if (!updates[i].empty())
            transaction.update(edits[i].document, std::move(updates[i]));
        outcome.stored.push_back(std::move(stored));
    }
    outcome.written = true;
    co_return outcome;
}

} // namespace

QCoro::Task<std::vector<cloud::MapValue>> ShownCopyUpdate::write(cloud::DocumentStore store, std::vector<Edit> edits)
{
    if (edits.empty())
        co_return {};
    // Named before it is awaited: GCC 12 destroys the body's captures a second time when the
    // lambda is a temporary of the co_await expression.
    QCoro::Task<Attempt> committed =
        store.runTransaction<Attempt>([edits](cloud::Transaction &transaction) { return attempt(transaction, edits); });
    const Attempt outcome = co_await committed;
    if (!outcome.written)
        throw StaleCopyError(outcome.stale);
    co_return outcome.stored;
}

QCoro::Task<cloud::MapValue> ShownCopyUpdate::write(cloud::DocumentStore store, Edit edit)
{
    std::vector<Edit> edits{std::move(edit)};
    QCoro::Task<std::vector<cloud::MapValue>> writing = write(std::move(store), std::move(edits));
    const std::vector<cloud::MapValue> stored = co_await std::move(writing);
    co_return stored.front();
}

} // namespace core
