#pragma once

#include "cloud/cloud_export.h"

#include "cloud/documents/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

// Which fields of a collection's documents the store keeps index rows for, by collection id (the
// last segment of the collection's path, so the collections of one name under every company
// share one entry); the features register the entries (BackEndRegistry::addIndexHint). Each
// index row costs a B-tree insert on every write; only the fields the application's queries
// filter or sort on earn one. A query on any other field still returns
// exactly its result, read from the collection's documents instead of an index.
//
// A pair is one row per document holding the filter field's value followed by the sort field's,
// so a list filtered by equality on one and sorted by the other is a single range of the index.
// A pair on an array field holds one row per element instead, for lists filtered by
// array-contains.
// Collections without an entry index every field and array element, as before plans existed.
//
// A computed field is a value the store works out from a document's stored fields whenever it
// indexes, filters, sorts or places a cursor: a list's own sort key, the folded texts its search
// looks in. It is named like a field, with a leading '@' no stored field of the application
// starts with, and queries filter and sort on it as on any other; a stored field of the same name
// is never looked at. Its function must be pure and cheap: it runs on every write and on every
// comparison of a sort.
//
// The text field (stored or computed) gets a substring index over its string, or over each
// string of its array: a "text-contains" filter on it is answered from that index.
class KORVALINE_CLOUD_EXPORT IndexPlan {
public:
    struct Computed {
        QString field;
        // Changes whenever the function would give other values for stored documents: a store
        // whose rows were made by another version rebuilds them.
        QString version;
        std::function<std::optional<Value>(const MapValue &fields)> compute;
    };
    struct Pair {
        // How the filter field is matched: its whole value, or one element of its array.
        enum class Match { Equals, ArrayContains };

        QString filter;
        QString sort;
        Match match = Match::Equals;
    };
    struct Collection {
        QString id;
        // Dotted field paths; each gets a row for its value and one per element of an array.
        QStringList fields;
        std::vector<Pair> pairs;
        std::vector<Computed> computed;
        // The field whose strings get the substring index; empty for none.
        QString textField;

        bool indexes(const QString &field) const { return fields.contains(field); }
        const Pair *pair(const QString &filter, const QString &sort, Pair::Match match = Pair::Match::Equals) const;
        const Computed *computedField(const QString &field) const;
    };

    // Whether a field name names a computed field (it starts with '@').
    static bool isComputedName(const QString &field) { return field.startsWith(QLatin1Char('@')); }
    // The value of computed field `field` for a document of the collection with id `collectionId`
    // in the process's plan; none when the document has none or no such field is registered.
    static std::optional<Value> computeInApplication(const QString &collectionId, const QString &field, const MapValue &fields);
    // The joined strings of a text field's value as its substring index holds them: the string,
    // or the array's strings, each apart from the next by kTextSeparator. None for a value
    // without strings.
    static std::optional<QString> textBody(const Value &value);
    static constexpr QChar kTextSeparator = QChar(0x1F);

    IndexPlan() = default;
    explicit IndexPlan(std::vector<Collection> collections);

    // The entry for a collection id, or nullptr when its documents index every field.
    const Collection *find(const QString &collectionId) const;
    // Changes whenever any entry does; a store built to another plan rebuilds its index rows.
    QByteArray fingerprint() const;

    // The plan of this process's stores: what the features registered (through
    // BackEndRegistry) for their repositories' queries and their access rules' list hints. Every
    // handle on one store file must index alike, so the plan is the process's, and is complete
    // before the first store opens.
    static IndexPlan application();
    // Adds the collection's fields and pairs to the process's plan; registering the same ones
    // again changes nothing.
    static void registerInApplication(const Collection &collection);

private:
    std::vector<Collection> collections_;
};

} // namespace cloud
