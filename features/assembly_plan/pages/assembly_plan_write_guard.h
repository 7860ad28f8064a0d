#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

namespace features::assembly_plan {

// Runs one of the plan's writes for a flow of the page. A write that fails (refused by the back
// end, or the back end out of reach) must not pass silently: the user is told that nothing was
// saved, and the flow goes on as after a refusal.
class AssemblyPlanWriteGuard {
public:
    // The write's answer, or none when it failed.
    template <class T>
    static QCoro::Task<std::optional<T>> run(QPointer<QWidget> context, QCoro::Task<T> write)
    {
        std::optional<T> answer;
        std::exception_ptr failure;
        try {
            QCoro::Task<T> writing = std::move(write);
            answer = co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            reportNothingSaved(context, failure);
        co_return answer;
    }

    // Logs the failure and shows "assembly_plan_nothing_saved" over `context` (or, once that is
    // gone, over the application's navigator).
    static void reportNothingSaved(QWidget *context, std::exception_ptr failure);
};

} // namespace features::assembly_plan
