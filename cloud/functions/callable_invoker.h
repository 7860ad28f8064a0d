#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/value.h"

#include <QCoroTask>
#include <QString>

namespace cloud {

// How a client's call reaches the back end's callables: in the same process (embedded), or
// over the wire to the server. The client API above it is the same either way.
class KORVALINE_CLOUD_EXPORT CallableInvoker {
public:
    virtual ~CallableInvoker();
    // The callable's answer, or BackEndException with plugin "functions". `callId` names this
    // call (a UUID the caller made for it): the back end runs a call once, and the same id again
    // gets the first call's answer (CallLedger).
    virtual QCoro::Task<MapValue> invoke(QString name, MapValue data, QString callId) = 0;
};

} // namespace cloud
