#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/field_path.h"
#include "cloud/documents/value.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core {

// A screen's edit of a copy it showed met a stored document that another computer changed in a
// field the edit changes too, or that is gone: nothing was written.
class StaleCopyError : public std::runtime_error {
public:
    explicit StaleCopyError(std::optional<cloud::MapValue> stored)
        : std::runtime_error("StaleCopyError")
        , stored_(std::move(stored))
    {
    }
    // The document as stored now; none when it is gone.
    const std::optional<cloud::MapValue> &stored() const { return stored_; }

private:
    std::optional<cloud::MapValue> stored_;
};

class ShownCopyUpdate {
public:
    using FieldUpdates = std::vector<std::pair<cloud::FieldPath, cloud::Value>>;

    // Every top-level field `after` changes from `before`; a field `after` lacks is deleted.
    static FieldUpdates changedFields(const cloud::MapValue &before, const cloud::MapValue &after);

    // One document's edit: `before` is the copy the screen showed, `after` what it made of it.
    // `unchecked` fields (a stamp every write renews) are written without the check below.
    // `readAs` gives the stored fields as the screen's model writes them (a field an older
    // version never wrote reads as its default), so only a real change counts as one.
    struct Edit {
        cloud::DocumentReference document;
        cloud::MapValue before;
        cloud::MapValue after;
        QStringList unchecked;
        std::function<cloud::MapValue(const cloud::MapValue &stored)> readAs;
    };

    // Writes what each edit changed, as field updates, in one transaction that reads the stored
    // documents first: only while every field an edit changes still holds the value its `before`
    // had, so a change another computer made meanwhile is never written over unseen, and a field
    // an edit leaves alone keeps whatever is stored. All edits or none. Gives each document's
    // fields as stored after the write, in the order of `edits`; throws StaleCopyError (with that
    // document as stored) when one is gone or one of its fields changed.
    static QCoro::Task<std::vector<cloud::MapValue>> write(cloud::DocumentStore store, std::vector<Edit> edits);
    static QCoro::Task<cloud::MapValue> write(cloud::DocumentStore store, Edit edit);
};

} // namespace core
