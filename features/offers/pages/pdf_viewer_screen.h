#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace common { class AppPdfViewerScaffold; }
namespace ui { class AppNestedPageHeader; }

namespace features::offers {

// The page that shows a generated offer PDF: title with the offer's id, back, "open on computer"
// and, unless it is a preview, "share".
class PdfViewerScreen : public QWidget {
    Q_OBJECT

public:
    PdfViewerScreen(QString filePath, QString offerId, QString fileName, bool showShare,
                    QWidget *parent = nullptr);

    const QString &filePath() const { return filePath_; }
    const QString &offerId() const { return offerId_; }
    const QString &fileName() const { return fileName_; }
    bool showShare() const { return showShare_; }

    common::AppPdfViewerScaffold *scaffold() const { return scaffold_; }
    QWidget *openOnComputerButton() const { return openButton_; }
    // None when sharing is not offered.
    QWidget *shareButton() const { return shareButton_; }

private:
    void openOnComputer();
    void share();
    void relabel();

    QString filePath_;
    QString offerId_;
    QString fileName_;
    bool showShare_;
    ui::AppNestedPageHeader *header_ = nullptr;
    common::AppPdfViewerScaffold *scaffold_ = nullptr;
    QWidget *openButton_ = nullptr;
    QWidget *shareButton_ = nullptr;
};

} // namespace features::offers
