/*
 * Keeps a single configurator record as JSON text under one key of the local preferences. The two
 * coroutines run the synchronous steps on the calling thread and await nothing themselves. Loading
 * goes from stored text through the JSON parser to the model, and saving goes the other way.
 * Exceptions in either direction end in a debug log line, so a caller cannot tell a failed load
 * from an empty store, nor a failed save from a good one.
 */
#include "features/calculator/services/tank_configurator_preferences_service.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "features/calculator/domain/calculator_constants.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>
#include <stdexcept>

namespace features::calculator {

TankConfiguratorPreferencesService &TankConfiguratorPreferencesService::instance()
{
    // Built on the first call; the private constructor keeps callers to this one object.
    static TankConfiguratorPreferencesService service;
    return service;
}

std::optional<TankConfiguratorPreferencesModel> TankConfiguratorPreferencesService::loadNow()
{
    try {
        const QString key = QString(calculator::kConfiguratorStateKey);
        const std::optional<QString> text = LocalPreferences::instance().getString(key);
        if (!text || text->isEmpty())
            return std::nullopt;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            // Qt reads only arrays and objects at the top; a stored scalar ("null", 42) is
            // valid JSON that is simply no record, not an error worth a log line.
            QJsonParseError wrappedError;
            // Brackets make a lone scalar parseable: `null` becomes `[null]` and reads as no
            // record, whereas a broken `{"a":` still fails as `[{"a":]`.
            QJsonDocument::fromJson('[' + text->toUtf8() + ']', &wrappedError);
            if (wrappedError.error == QJsonParseError::NoError)
                return std::nullopt;
            // Caught below in this same function, so the first parse's message reaches the log and
            // the caller gets nothing.
            throw std::runtime_error(parseError.errorString().toStdString());
        }
        if (!document.isObject())
            return std::nullopt;
        return TankConfiguratorPreferencesModel::fromJson(document.object());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Configurator preferences load error: ")
                                  + describeError(std::current_exception());
        return std::nullopt;
    }
}

void TankConfiguratorPreferencesService::saveNow(const TankConfiguratorPreferencesModel &record)
{
    try {
        LocalPreferences::instance().setString(QString(calculator::kConfiguratorStateKey),
                                               record.toJsonText());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Configurator preferences save error: ")
                                  + describeError(std::current_exception());
    }
}

QCoro::Task<std::optional<TankConfiguratorPreferencesModel>> TankConfiguratorPreferencesService::load()
{
    co_return loadNow();
}

// The record is taken by value, so the coroutine owns its copy whatever becomes of the caller's
// object.
QCoro::Task<void> TankConfiguratorPreferencesService::save(TankConfiguratorPreferencesModel record)
{
    saveNow(record);
    co_return;
}

} // namespace features::calculator
