#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_document_input.h"
#include "features/offers/services/parts/pdf_styles.h"

#include <QImage>
#include <QString>

namespace features::offers {

// What the page's blocks read on the worker: the input and what was parsed from its bytes.
struct PdfPageContext {
    const PdfDocumentInput &input;
    PdfStyles styles;
    QImage drawing;
    // Null when the branding has no such logo or its bytes are not an image.
    QImage leftLogo;
    QImage rightLogo;

    const QString &language() const { return input.languageCode; }
    QString tr(const QString &key) const;
    QString upper(const QString &text) const;
    QString vatLabel() const;
};

} // namespace features::offers
