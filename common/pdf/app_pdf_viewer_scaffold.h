#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace ui { class AppPageScaffold; }

namespace common {

class AppDeferredPdfViewer;

// The page of generated documents: the viewer over the whole page and the header in a frosted
// bar pinned to the top.
class AppPdfViewerScaffold : public QWidget {
    Q_OBJECT

public:
    AppPdfViewerScaffold(const QString &filePath, QWidget *header,
                         QWidget *parent = nullptr);

    AppDeferredPdfViewer *viewer() const { return viewer_; }
    QWidget *header() const { return header_; }

    // Space the header covers: the top system inset plus 56, at most half the screen's height.
    static qreal chromeTopInsetFor(qreal topSystemInset, qreal screenHeight);

private:
    AppDeferredPdfViewer *viewer_;
    QWidget *header_;
    QWidget *chrome_;
    QWidget *stack_;
};

} // namespace common
