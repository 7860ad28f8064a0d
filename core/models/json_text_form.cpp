/*
 * Turns one JSON value into display text by its type, with separate paths for integers and for
 * other numbers, so that a whole number kept as an integer gets no decimals.
 */
#include "core/models/json_text_form.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace core {

QString JsonTextForm::of(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers that came in as integers (from the document database or a JSON text
        // without a point) keep their integer form.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return QString::number(value.toInteger());
        const double real = value.toDouble();
        QString text = QString::number(real, 'g', QLocale::FloatingPointShortest);
        // A finite whole number printed without a point gets ".0". A text such as "1e+300" already
        // has its exponent and stays as it is, as do the texts of infinity and NaN.
        if (std::isfinite(real) && !text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    // Lists and maps need a case each because QJsonDocument takes either an array or an object as
    // its root.
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace core
