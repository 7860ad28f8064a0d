/*
 * Declares the screen that shows a finished order PDF. It keeps its own copies of the path, file
 * name and heading texts given at construction, and has no setters for them, so another document
 * needs another screen.
 */
#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace common { class AppPdfViewerScaffold; }
namespace ui { class AppNestedPageHeader; }

namespace features::orders {

// The viewer of an order document: title, subtitle, back, "open on computer" and "share".
class OrderWorkshopPdfViewerScreen : public QWidget {
    Q_OBJECT

public:
    OrderWorkshopPdfViewerScreen(QString filePath, QString fileName, QString title, QString subtitle,
                                 QWidget *parent = nullptr);

    // These accessors return references into the screen, so a caller that may outlive it must copy
    // the string.
    const QString &filePath() const { return filePath_; }
    const QString &fileName() const { return fileName_; }
    const QString &title() const { return title_; }
    const QString &subtitle() const { return subtitle_; }

    common::AppPdfViewerScaffold *scaffold() const { return scaffold_; }
    ui::AppNestedPageHeader *header() const { return header_; }
    QWidget *openOnComputerButton() const { return openButton_; }
    QWidget *shareButton() const { return shareButton_; }

private:
    void openOnComputer();
    void share();
    void relabel();

    QString filePath_;
    QString fileName_;
    QString title_;
    QString subtitle_;
    // These four pointers are null only until the constructor body fills them in; no other method
    // here reassigns them.
    ui::AppNestedPageHeader *header_ = nullptr;
    common::AppPdfViewerScaffold *scaffold_ = nullptr;
    QWidget *openButton_ = nullptr;
    QWidget *shareButton_ = nullptr;
};

} // namespace features::orders
