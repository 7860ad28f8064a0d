#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::auth {

// The card that holds an auth form: at most 420 px wide, rounded, with the app's card look and a
// 20 px inner margin. The auth pages use this one layout at every window width.
class AuthFormCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 420;
    static constexpr qreal kRadius = 18;
    static constexpr int kPadding = 20;

    explicit AuthFormCard(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *content_;
};

} // namespace features::auth
