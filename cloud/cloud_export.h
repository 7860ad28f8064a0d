/*
 * Marks classes for export while the library is built, for import elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KORVALINE_CLOUD_BUILD)
#define KORVALINE_CLOUD_EXPORT Q_DECL_EXPORT
#else
#define KORVALINE_CLOUD_EXPORT Q_DECL_IMPORT
#endif
