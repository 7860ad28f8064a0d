#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_hub.h"
#include "cloud/documents/mutation.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>
#include <vector>

namespace cloud {

// The JSON forms of cloud/remote/wire_protocol.h, both directions. Decoding trusts nothing: a
// malformed part fails with "invalid-argument" (plugin "documents") naming no internals.
class KORVALINE_CLOUD_EXPORT WireCodec {
public:
    static QJsonValue encodeFields(const MapValue &fields);
    static MapValue decodeFields(const QJsonValue &json);
    // Sentinels (FieldValue) travel only inside mutations.
    static QJsonValue encodeValue(const Value &value);
    static Value decodeValue(const QJsonValue &json);

    static QJsonArray encodeFieldPath(const FieldPath &field);
    static FieldPath decodeFieldPath(const QJsonValue &json);

    static QJsonObject encodeDocument(const StoredDocument &doc);
    static StoredDocument decodeDocument(const QJsonValue &json);
    static QJsonValue encodeOptionalDocument(const std::optional<StoredDocument> &doc);
    static std::optional<StoredDocument> decodeOptionalDocument(const QJsonValue &json);
    static QJsonArray encodeDocuments(const std::vector<StoredDocument> &docs);
    static std::vector<StoredDocument> decodeDocuments(const QJsonValue &json);

    static QJsonObject encodeQuery(const QueryDefinition &query);
    static QueryDefinition decodeQuery(const QJsonValue &json);

    static QJsonObject encodeMutation(const Mutation &mutation);
    static Mutation decodeMutation(const QJsonValue &json);
    static QJsonArray encodeMutations(const std::vector<Mutation> &mutations);
    static std::vector<Mutation> decodeMutations(const QJsonValue &json);

    static QJsonArray encodeChanges(const std::vector<ListenerHub::Change> &changes);
    // The same as compact JSON text, each document written out by `documentText` (which may
    // hand out a text it wrote before: one change goes to many listeners alike).
    static QByteArray encodeChangesText(const std::vector<ListenerHub::Change> &changes,
                                        const std::function<QByteArray(const StoredDocument &)> &documentText);
    static QByteArray encodeDocumentText(const StoredDocument &doc);
    // Appends the compact JSON text of encodeDocument(doc) to `out`, written straight out: the
    // same bytes QJsonDocument gives, without building the object. `storedFields`, when given,
    // are the codec bytes the store holds for doc.fields, carried as they are (doc.fields is
    // then not looked at, so it may hold only some of them).
    static void appendDocumentText(QByteArray &out, const StoredDocument &doc, const QByteArray *storedFields = nullptr);
    // JSON text put together from pieces, as a WebSocket text frame may carry it: valid UTF-8 as
    // it is, anything else as the conversion to QString makes it (a replacement character for
    // each bad sequence), which is what such text always went out as.
    static QByteArray validText(QByteArray utf8);
    static std::vector<ListenerHub::Change> decodeChanges(const QJsonValue &json);

    // {"code","message"} of a BackEndException; any other failure becomes "internal" with a
    // fixed message, so nothing of the server's insides leaves it.
    static QJsonObject encodeError(const BackEndException &error);
    static QJsonObject internalError();
    // The exception a client raises for an error reply, with the plugin of the API that asked.
    static BackEndException decodeError(const QString &plugin, const QJsonValue &json);
};

} // namespace cloud
