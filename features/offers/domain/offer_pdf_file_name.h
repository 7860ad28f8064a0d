#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

namespace features::offers {

// The file name of an offer's PDF, also the archive e-mail's attachment name: customer title,
// volume, "K"/"G", "R" for an official project and the number without "#", joined by blanks,
// then ".pdf". Safe to create: no control characters or path separators, at most 255 bytes in
// UTF-8 with ".pdf" kept.
QString buildOfferSharePdfFileName(const Offer &offer, const QString &languageCode);

} // namespace features::offers
