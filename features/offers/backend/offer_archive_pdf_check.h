#pragma once

#include "features/features_namespace.h"

#include <QByteArray>

namespace features::offers {

// Whether bytes a client uploads for the archive e-mail are a PDF document with pages, judged
// by its structure alone: the back end has no PDF renderer (that library needs the screen
// libraries), and the firm's archive must not receive anything else under an offer's name.
//
// Accepted: the "%PDF-" header at the start; an end-of-file marker near the end preceded by a
// "startxref" whose offset lands on a cross-reference table (followed by a trailer naming its
// /Root) or on a cross-reference stream object naming its /Root; and at least one page object
// (/Type /Page). That is every PDF the application's own writer makes. A PDF whose pages all sit
// in compressed object streams is refused, as are scripts, executables, images and truncated
// documents.
class OfferArchivePdfCheck {
public:
    static bool isPdfWithPages(const QByteArray &bytes);
};

} // namespace features::offers
