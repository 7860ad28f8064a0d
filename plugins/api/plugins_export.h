/*
 * Exports the plugin interfaces while their own library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KORVALINE_PLUGIN_API_BUILD)
#define KORVALINE_PLUGIN_API_EXPORT Q_DECL_EXPORT
#else
#define KORVALINE_PLUGIN_API_EXPORT Q_DECL_IMPORT
#endif
