/*
 * Exports the library's symbols when building it, imports them for its users.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VOCALINEOCX_LIBRARY)
#define VOCALINEOCX_EXPORT Q_DECL_EXPORT
#else
#define VOCALINEOCX_EXPORT Q_DECL_IMPORT
#endif
