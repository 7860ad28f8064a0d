#pragma once

#include "features/features_namespace.h"

#include <QScrollArea>

class QVBoxLayout;

namespace features::parameters {

// The scrolling body of a pricing parameter page: one column of limited width, centred, padded
// below the page's header.
class ParametersPageBody : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 720;

    explicit ParametersPageBody(QWidget *parent = nullptr);

    // Replaces the column's content.
    void setContent(QWidget *content);
    QWidget *content() const { return content_; }

protected:
    bool event(QEvent *event) override;

private:
    void relayout();

    QWidget *holder_;
    QVBoxLayout *column_;
    QWidget *content_ = nullptr;
};

} // namespace features::parameters
