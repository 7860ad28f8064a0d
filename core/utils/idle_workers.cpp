/*
 * Sets the expiry on the one global pool that the process shares.
 */
#include "core/utils/idle_workers.h"

#include <QThreadPool>

namespace core {

void shrinkIdleWorkersPromptly()
{
    QThreadPool::globalInstance()->setExpiryTimeout(kIdleWorkerExpiryMs);
}

} // namespace core
