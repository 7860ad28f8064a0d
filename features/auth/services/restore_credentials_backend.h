#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace features::auth {

// The four back-end functions that register and redeem a restore credential. Each is called
// with text keys and values and a 30-second limit. The desktop host serves no such functions:
// credential restore never reaches them here (its platform flag is off).
class RestoreCredentialsBackend {
public:
    struct Challenge {
        QString challengeId;
        QString optionsJson;
    };
    // Calls the named function with `data` and gives its result map.
    using FunctionCaller = std::function<QCoro::Task<QVariantMap>(QString name, QVariantMap data)>;

    static RestoreCredentialsBackend &instance();

    QCoro::Task<Challenge> beginRegistration(QString displayName, QString email, QString origin);
    QCoro::Task<void> completeRegistration(QString challengeId, QString origin, QString responseJson);
    QCoro::Task<Challenge> beginSignIn(QString origin);
    // The custom token of the signed-in result.
    QCoro::Task<QString> completeSignIn(QString challengeId, QString origin, QString responseJson);

private:
    RestoreCredentialsBackend();

    static Challenge readChallenge(const QVariantMap &result);

    FunctionCaller call_;
};

} // namespace features::auth
