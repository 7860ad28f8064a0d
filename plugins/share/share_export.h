/*
 * Exports the share plugin's symbols in its own build, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KORVALINE_SHARE_PLUGIN_BUILD)
#define KORVALINE_SHARE_PLUGIN_EXPORT Q_DECL_EXPORT
#else
#define KORVALINE_SHARE_PLUGIN_EXPORT Q_DECL_IMPORT
#endif
