#pragma once

#include "cloud/documents/document_engine.h"
#include "cloud/documents/stored_capture.h"

#include <QHash>

#include <map>
#include <optional>
#include <vector>

namespace cloud {

// What the access rules read through, over any engine that loads a document, runs a query and
// lists a document's descendants on its own connection: every engine's reader and commit view
// answer alike, so the rules judge alike on every storage.
template <class Engine>
class EngineReader : public DocumentEngine::Reader {
public:
    explicit EngineReader(Engine &engine)
        : engine_(engine)
    {
    }
    std::optional<StoredDocument> get(const ResourcePath &path) override { return engine_.loadDocument(path); }
    std::vector<StoredDocument> query(const QueryMatcher &matcher, const ListRestriction &restriction) override
    {
        return engine_.runQuery(matcher, restriction);
    }
    std::vector<ResourcePath> descendants(const ResourcePath &document) override { return engine_.descendantPaths(document); }
    // The documents travel to the wire as their stored bytes: none is encoded again. Unless the
    // access rules judge each document, the query itself decides on them, and it looks only at
    // the fields of its filters and its order, so only those are built.
    StoredPage queryStored(const QueryMatcher &matcher, const ListRestriction &restriction) override
    {
        StoredCapture capture(&matcher);
        std::vector<StoredDocument> documents;
        {
            const StoredCapture::Scope scope(engine_.capture_, capture);
            documents = engine_.runQuery(matcher, restriction);
        }
        return capture.page(std::move(documents));
    }
    std::optional<std::pair<StoredDocument, QByteArray>> getStored(const ResourcePath &path) override
    {
        StoredCapture capture;
        std::optional<StoredDocument> doc;
        {
            const StoredCapture::Scope scope(engine_.capture_, capture);
            doc = engine_.loadDocument(path);
        }
        if (!doc)
            return std::nullopt;
        QByteArray stored = capture.stored(path);
        return std::make_pair(std::move(*doc), std::move(stored));
    }

private:
    Engine &engine_;
};

// A document a connection's reads found, kept in `kept` for its next reads (the access rules ask
// for the callers' own records and their firms' again and again); `load` reads it when it is not
// kept. The engine clears `kept` whenever its reads' stamp moved, and a connection asked about
// many more documents starts over.
template <class Load>
std::optional<StoredDocument> keptDocument(QHash<ResourcePath, std::optional<StoredDocument>> &kept, const ResourcePath &path, const Load &load)
{
    const auto found = kept.constFind(path);
    if (found != kept.cend())
        return *found;
    std::optional<StoredDocument> doc = load();
    constexpr qsizetype kMostKept = 256;
    if (kept.size() >= kMostKept)
        kept.clear();
    kept.insert(path, doc);
    return doc;
}

// The commit as the guard sees it while the engine holds its transaction open: the documents as
// they will be come from the commit's own final state, the rest from the store before it.
template <class Engine>
class EngineCommitView : public DocumentEngine::CommitView {
public:
    EngineCommitView(Engine &engine, const std::vector<DocumentEngine::PendingWrite> &writes,
                     const std::map<ResourcePath, std::optional<StoredDocument>> &finalState, std::vector<DocumentEngine::OutboxEntry> &outbox)
        : reader_(engine)
        , writes_(writes)
        , finalState_(finalState)
        , outbox_(outbox)
    {
    }
    void enqueue(DocumentEngine::OutboxEntry entry) override { outbox_.push_back(std::move(entry)); }
    const std::vector<DocumentEngine::PendingWrite> &writes() const override { return writes_; }
    DocumentEngine::Reader &before() override { return reader_; }
    std::optional<StoredDocument> after(const ResourcePath &path) override
    {
        const auto it = finalState_.find(path);
        return it != finalState_.end() ? it->second : reader_.get(path);
    }

private:
    EngineReader<Engine> reader_;
    const std::vector<DocumentEngine::PendingWrite> &writes_;
    const std::map<ResourcePath, std::optional<StoredDocument>> &finalState_;
    std::vector<DocumentEngine::OutboxEntry> &outbox_;
};

} // namespace cloud
