#pragma once

#include <QString>

namespace core {

// A file name that is safe to create: control characters removed, path separators replaced,
// ending in ".pdf", at most 255 bytes in UTF-8 with the ".pdf" kept. Names come from offers and
// customers, so they are outside input to every folder they are written into.
QString safePdfFileName(const QString &fileName);

} // namespace core
