#pragma once

#include <QCoroTask>

namespace core {

// The plain internet test made before fetching exchange rates.
class NetworkService {
public:
    static QCoro::Task<bool> isConnected();
};

} // namespace core
