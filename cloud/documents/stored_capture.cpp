#include "cloud/documents/stored_capture.h"

#include "cloud/documents/index_plan.h"
#include "cloud/documents/value_codec.h"

#include <algorithm>

namespace cloud {

StoredCapture::StoredCapture(const QueryMatcher *matcher)
    : matcher_(matcher)
{
    if (!matcher)
        return;
    const auto want = [&](const FieldPath &field) {
        if (field.isDocumentId())
            return;
        // A computed field is worked out from the stored ones, whichever they are.
        if (IndexPlan::isComputedName(field.segments().front()))
            wholeDocuments_ = true;
        const QByteArray name = field.segments().front().toUtf8();
        if (std::find(wanted_.begin(), wanted_.end(), name) == wanted_.end())
            wanted_.push_back(name);
    };
    for (const QueryDefinition::Filter &filter : matcher->definition().filters)
        want(filter.field);
    for (const QueryDefinition::Order &order : matcher->normalizedOrder())
        want(order.field);
}

MapValue StoredCapture::read(StoredCapture *capture, const ResourcePath &path, const char *data, int size, bool onlyWanted)
{
    if (!capture)
        return ValueCodec::decodeFields(data, size);
    // Bytes that would not decode back to themselves are decoded whole and carried as the
    // decoded fields encode, as every reply carried them before.
    if (!ValueCodec::decodesAsStored(data, size)) {
        MapValue fields = ValueCodec::decodeFields(data, size);
        capture->fields_.insert(path, ValueCodec::encodeFields(fields));
        return fields;
    }
    capture->fields_.insert(path, QByteArray(data, size));
    return onlyWanted ? ValueCodec::decodeFields(data, size, capture->wanted_) : ValueCodec::decodeFields(data, size);
}

DocumentEngine::Reader::StoredPage StoredCapture::page(std::vector<StoredDocument> documents) const
{
    DocumentEngine::Reader::StoredPage page;
    page.documents = std::move(documents);
    page.storedFields.reserve(page.documents.size());
    for (const StoredDocument &doc : page.documents) {
        const auto found = fields_.constFind(doc.path);
        // Every document a query returns was read from its row, and so kept; encoding anew is
        // only a safeguard, right for documents read whole.
        page.storedFields.push_back(found != fields_.constEnd() ? *found : ValueCodec::encodeFields(doc.fields));
    }
    return page;
}

} // namespace cloud
