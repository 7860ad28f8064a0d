/*
 * Awaits ConnectivityService's exchange-rate check and passes its answer on unchanged.
 */
#include "core/services/network_service.h"

#include "core/services/connectivity_service.h"

namespace core {

QCoro::Task<bool> NetworkService::isConnected()
{
    co_return co_await ConnectivityService::canFetchExchangeRates();
}

} // namespace core
