#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The sheet's frame. As a side sheet it draws the surface (the theme's background colour, the
// two left corners rounded); as a bottom sheet it adds nothing, the body draws its own surface.
class AppAdaptiveSheetPage : public QWidget {
    Q_OBJECT

public:
    explicit AppAdaptiveSheetPage(QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    void setSide(bool side);
    bool isSide() const { return side_; }
    // What the content wants to be high at `width`.
    int contentHeightFor(int width) const;

Q_SIGNALS:
    // The content asks for another size: a bottom sheet follows its height.
    void contentSizeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *content_ = nullptr;
    bool side_ = true;
};

} // namespace common
