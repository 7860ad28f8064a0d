/*
 * Marked symbols are exported while building the engine and imported elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KORVALINE_ENGINE_BUILD)
#define KORVALINE_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define KORVALINE_ENGINE_EXPORT Q_DECL_IMPORT
#endif
