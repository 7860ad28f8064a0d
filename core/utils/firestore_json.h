#pragma once

#include "cloud/documents/value.h"

#include <QJsonValue>

namespace core {

// Moves values between the JSON forms of the value models and the typed fields of documents.
// Whole numbers that JSON holds as integers stay integers in the document and the other way
// round, so a revision stays an integer and a price stays a real.
class FirestoreJson {
public:
    static cloud::Value toValue(const QJsonValue &json);
    // Timestamps become ISO 8601 texts in UTC and bytes base64 texts: the models hold neither.
    static QJsonValue toJson(const cloud::Value &value);
};

} // namespace core
