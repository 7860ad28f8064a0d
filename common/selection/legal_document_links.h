#pragma once

#include "common/common_namespace.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace common {

// The links to the terms of use, the privacy policy and support: small text buttons in a
// centred, wrapping run (sign-in and sign-up) or a framed group of rows (the about page). A link
// whose page does not open says so in a toast. A document whose address this installation did
// not configure has no link, and without any the widget stays hidden.
class LegalDocumentLinks : public QWidget {
    Q_OBJECT

public:
    enum class Layout { compact, stacked };

    struct Document {
        QString labelKey;
        QString address;
        std::function<bool()> open;
    };

    explicit LegalDocumentLinks(Layout layout, QWidget *parent = nullptr);
    LegalDocumentLinks(Layout layout, const QList<Document> &documents, QWidget *parent = nullptr);

    // The three documents with the addresses of this installation.
    static QList<Document> documents();
    QList<QAbstractButton *> links() const { return links_; }
    // Opens `document`, with the failure toast.
    static void openLegalDocumentLink(QWidget *context, const Document &document);

private:
    QList<QAbstractButton *> links_;
};

} // namespace common
