#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QString>

namespace features::offers {

// Fonts handed in as bytes become families the painter can use. Each distinct file is added to
// the font database once per process (documents are made again and again from the same two
// files), from whichever thread asks first.
class PdfFontRegistry {
public:
    // The family of the font in `bytes`; empty when they are not a font.
    static QString familyOf(const QByteArray &bytes);
};

} // namespace features::offers
