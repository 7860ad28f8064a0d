#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/resource_path.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace cloud {

// What an engine keeps aside while it answers a read with the documents' stored bytes (a reply
// that carries them as they are): each document's bytes as stored, and the fields the query
// itself looks at, the only ones that need decoding when nothing else judges the documents.
class KORVALINE_CLOUD_EXPORT StoredCapture {
public:
    // For a get, or a query when `matcher` is given.
    explicit StoredCapture(const QueryMatcher *matcher = nullptr);

    // Whether a query's documents need only the fields its filters and order look at: the query
    // is this capture's, looks at no computed field, and no predicate of the access rules judges
    // them.
    bool decidesAlone(const QueryMatcher &matcher, const ListRestriction &restriction) const
    {
        return matcher_ == &matcher && !wholeDocuments_ && !restriction.predicate;
    }

    // A document's fields from its stored bytes, which are kept aside; `onlyWanted`: only the
    // fields the query looks at. Without a capture (`capture` null) the whole document.
    static MapValue read(StoredCapture *capture, const ResourcePath &path, const char *data, int size, bool onlyWanted);

    // The query's answer with the bytes kept for each document.
    DocumentEngine::Reader::StoredPage page(std::vector<StoredDocument> documents) const;
    // The bytes kept for `path`; empty when none were.
    QByteArray stored(const ResourcePath &path) const { return fields_.value(path); }

    // Sets an engine's capture for one read and takes it away again, however the read ends.
    class Scope {
    public:
        Scope(StoredCapture *&slot, StoredCapture &capture)
            : slot_(slot)
            , outer_(std::exchange(slot, &capture))
        {
        }
        ~Scope() { slot_ = outer_; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        StoredCapture *&slot_;
        StoredCapture *outer_;
    };

private:
    QHash<ResourcePath, QByteArray> fields_;
    const QueryMatcher *matcher_ = nullptr;
    std::vector<QByteArray> wanted_;
    // The query looks at a computed field: its documents are decoded whole.
    bool wholeDocuments_ = false;
};

} // namespace cloud
