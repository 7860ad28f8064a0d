#pragma once

#include "app/app_namespace.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "core/utils/operation_timeout_exception.h"
#include "core/utils/timeout_exception.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/navigation_service.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

// Runs a long operation the user started with a busy state and a limit of 90 seconds. A
// time-out says so in a toast; any other failure goes to the error handler. Either way the
// result is none and the busy state is cleared. The operation itself is not cancelled: it runs
// on and its late result is dropped.
class GuardedOperation {
public:
    static constexpr std::chrono::seconds kLimit{90};

    template <class T>
    static QCoro::Task<std::optional<T>> run(std::function<QCoro::Task<T>()> operation,
                                             std::function<void(bool)> onBusy)
    {
        onBusy(true);
        std::optional<T> result;
        std::exception_ptr failure;
        bool timedOut = false;
        try {
            auto limited = AppClock::instance().withTimeout(operation(),
                                                            std::chrono::duration_cast<std::chrono::milliseconds>(kLimit));
            result = co_await limited;
        } catch (const TimeoutException &) {
            timedOut = true;
        } catch (const OperationTimeoutException &) {
            timedOut = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (timedOut) {
            if (NavigationService::navigator())
                AppSnackBar::show(nullptr, LabelTranslation::translate(QStringLiteral("operation_timeout")),
                                  AppSnackBarType::alert);
        } else if (failure) {
            std::exception_ptr presentFailure;
            try {
                auto presenting = AppErrorHandler::present(failure);
                co_await presenting;
            } catch (...) {
                presentFailure = std::current_exception();
            }
            if (presentFailure) {
                onBusy(false);
                std::rethrow_exception(presentFailure);
            }
        }
        onBusy(false);
        co_return result;
    }
};

} // namespace app
