#pragma once

#include <QJsonValue>
#include <QString>

namespace core {

// The text a stored value shows as when a reader expects text and finds something else: a
// payment type saved as the number 7 is labelled "7".
class JsonTextForm {
public:
    // Texts as they are; integers without a point, other numbers in their shortest form with at
    // least one decimal ("7.0", "7.5"); true/false; "null"; lists and maps as compact JSON.
    static QString of(const QJsonValue &value);
};

} // namespace core
