/*
 * Gives the install step an empty body, so calling it changes nothing.
 */
#include "core/app/app_error_handler.h"

void AppErrorHandler::install()
{
}
