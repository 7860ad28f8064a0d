/*
 * Finds an error's text by rethrowing it and letting the handlers sort it by type.
 */
#include "core/utils/error_description.h"

#include "engine/missing_plugin_exception.h"

namespace core {

QString describeError(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        // Handlers are tried in order, so the one for the missing plugin stands before the general
        // one.
        std::rethrow_exception(error);
    } catch (const engine::MissingPluginException &e) {
        return QStringLiteral("MissingPluginException: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace core
