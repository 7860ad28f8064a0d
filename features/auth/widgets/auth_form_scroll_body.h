#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QScrollArea>

class QVBoxLayout;

namespace features::auth {

// The scrolling body of the auth pages. With the on-screen keyboard down the content is at least
// as tall as the window allows, so a short form sits in the middle (when centred) and a long one
// scrolls; with the keyboard up the content is aligned to the top.
class AuthFormScrollBody : public QScrollArea {
    Q_OBJECT

public:
    AuthFormScrollBody(QWidget *content, bool centerVertically, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    // The bottom view inset taken by an on-screen keyboard (0 on the desktop).
    void setKeyboardInset(int inset);
    void setSystemInsets(const QMargins &insets);
    // The margin around the content: 12 px at the sides, 16 px above and below, plus the insets.
    QMargins scrollMargin() const;
    bool isContentCentered() const;

private:
    void relayout();

    QWidget *content_;
    bool centerVertically_;
    int keyboardInset_ = 0;
    QMargins systemInsets_;
    QWidget *frame_;
    QVBoxLayout *column_;
};

} // namespace features::auth
