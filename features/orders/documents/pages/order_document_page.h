#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::orders {

struct OrderPdfExport;

// The frame of the accounting and work-order screens: the nested header with its title, one
// scrolling column at most 520 wide, and the document action whose busy state lasts until the
// document's viewer closes, back navigation being refused meanwhile.
class OrderDocumentPage : public QWidget {
    Q_OBJECT

public:
    ~OrderDocumentPage() override;

    QLabel *titleLabel() const { return title_; }
    // The shown content; none while the loading outline is up.
    QWidget *content() const { return content_; }

Q_SIGNALS:
    void rebuilt();

protected:
    OrderDocumentPage(const QString &objectName, QWidget *parent);

    // Replaces what the scroll shows.
    void showContent(QWidget *content, bool isContent);
    void setHoldsBack(bool holds);
    bool isShown() const;
    bool event(QEvent *event) override;
    // Makes the document, shows it and waits for its viewer to close; `complete` runs in every case.
    QCoro::Task<void> generatePdf(std::function<QCoro::Task<std::optional<OrderPdfExport>>()> exportPdf,
                                  std::function<void()> complete);

private:
    QLabel *title_ = nullptr;
    QWidget *host_ = nullptr;
    QPointer<QWidget> shown_;
    QPointer<QWidget> content_;
    bool closed_ = false;
    bool interceptorInstalled_ = false;
};

} // namespace features::orders
