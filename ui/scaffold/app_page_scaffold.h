#pragma once

#include "ui/glass/app_glass_edge.h"
#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

class AppGlassOverlayHost;

// The frame of pushed and full-screen pages: the page background, and the header (usually an
// AppNestedPageHeader) in an auto-hiding frosted top bar over the body.
class AppPageScaffold : public QWidget {
    Q_OBJECT

public:
    explicit AppPageScaffold(QWidget *body, QWidget *header = nullptr,
                    AppGlassInsetMode insetMode = AppGlassInsetMode::mediaQuery,
                    QWidget *parent = nullptr);
    ~AppPageScaffold() override;

    AppGlassOverlayHost *overlayHost() const { return host_; }
    QWidget *body() const { return body_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void syncChrome(bool animate);

    QWidget *body_;
    AppGlassOverlayHost *host_ = nullptr;
};

} // namespace ui
