#pragma once

#include "ui/ui_namespace.h"

#include <QList>
#include <QWidget>

namespace ui {

class AppGlassOverlayHost;
class AppTabPageHeader;

// The frame of the five tab pages inside the shell: a root header (title, actions, optional
// toolbar) in a frosted top bar, and the page body centred under it with a maximum width.
// There is no page background here: the shell paints it.
class AppTabPageScaffold : public QWidget {
    Q_OBJECT

public:
    AppTabPageScaffold(const QString &title, QWidget *body, const QList<QWidget *> &actions = {},
                       QWidget *toolbar = nullptr, qreal maxContentWidth = 1000,
                       qreal bottomSpacing = 0, QWidget *parent = nullptr);

    AppGlassOverlayHost *overlayHost() const { return host_; }
    AppTabPageHeader *header() const { return header_; }
    QWidget *body() const { return body_; }
    void setTitle(const QString &title);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncChrome(bool animate);

    AppTabPageHeader *header_;
    QWidget *body_;
    AppGlassOverlayHost *host_;
};

} // namespace ui
