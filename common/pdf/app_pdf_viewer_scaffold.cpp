/*
 * Builds the viewer, wraps the header in a glass bar and stacks both in one widget, whose resize
 * handler keeps the viewer's top inset in step with the bar. The viewer starts with an inset of 56
 * because no height is known yet.
 */
#include "common/common_namespace.h"
#include "common/pdf/app_pdf_viewer_scaffold.h"

#include "common/pdf/app_deferred_pdf_viewer.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

namespace {

// Stacks the viewer under the header bar and keeps both sized to it.
class PdfStack : public QWidget {
public:
    PdfStack(AppDeferredPdfViewer *viewer, QWidget *chrome)
        : viewer_(viewer)
        , chrome_(chrome)
    {
        // The viewer was made without a parent, so this call is what gives it an owner.
        viewer_->setParent(this);
        chrome_->setParent(this);
        chrome_->raise();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        viewer_->setGeometry(rect());
        const qreal inset = AppPdfViewerScaffold::chromeTopInsetFor(0, height());
        chrome_->setGeometry(0, 0, width(), qRound(std::max<qreal>(chrome_->sizeHint().height(), 56)));
        // Read after setGeometry, so that the bar's real height counts. In a stack 100 high the
        // helper gives 50 but the bar is at least 56, and the larger value keeps the page top
        // clear of it.
        viewer_->setChromeTopInset(std::max<qreal>(inset, chrome_->height()));
        chrome_->raise();
    }

private:
    AppDeferredPdfViewer *viewer_;
    QWidget *chrome_;
};

} // namespace

qreal AppPdfViewerScaffold::chromeTopInsetFor(qreal topSystemInset, qreal screenHeight)
{
    const qreal sum = topSystemInset + 56;
    // Without a known height the cap of half the screen would force the inset to zero or below.
    if (screenHeight <= 0)
        return sum;
    return std::min(sum, screenHeight / 2);
}

AppPdfViewerScaffold::AppPdfViewerScaffold(const QString &filePath, QWidget *header,
                                           QWidget *parent)
    : QWidget(parent)
    , viewer_(new AppDeferredPdfViewer(filePath, chromeTopInsetFor(0, 0)))
    , header_(header)
{
    auto *chrome = new AppGlassChrome(AppGlassEdge::top, header_);
    chrome->setBackdrop(viewer_->viewport());
    chrome_ = chrome;
    stack_ = new PdfStack(viewer_, chrome_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppPageScaffold(stack_, nullptr, AppGlassInsetMode::mediaQuery));
}

} // namespace common
