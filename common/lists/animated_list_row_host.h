#pragma once

#include "common/common_namespace.h"

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace common {

class AppVyrelItemRipple;

// One row of the animated list: the row's content in its ripple, moved down by up to 8 % of its
// height and faded while its insert or remove animation runs.
class AnimatedListRowHost : public QWidget {
    Q_OBJECT

public:
    AnimatedListRowHost(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    AppVyrelItemRipple *ripple() const { return ripple_; }
    void setContent(QWidget *content);

    // 0 gone .. 1 in place.
    void animateIn(int durationMs);
    void animateOut(int durationMs, std::function<void()> done);
    void showAtOnce();
    bool isLeaving() const { return leaving_; }
    bool isAnimating() const;
    qreal eased() const;

    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(qreal value);

    QWidget *content_;
    AppVyrelItemRipple *ripple_;
    QGraphicsOpacityEffect *opacity_ = nullptr;
    QVariantAnimation *animation_;
    qreal value_ = 1;
    bool leaving_ = false;
};

} // namespace common
