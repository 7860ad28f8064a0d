#pragma once

#include "common/common_namespace.h"

#include <QScrollArea>

class QVBoxLayout;

namespace common {

// The scrolling body of a settings page: one column at most 720 wide, centred, its content clear
// of the header bar drawn over it. The page swaps what the column shows (a placeholder, then the
// form).
class SettingsSingleColumnPageBody : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 720;

    explicit SettingsSingleColumnPageBody(QWidget *parent = nullptr);

    // Replaces what the column shows; the previous content is deleted.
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

} // namespace common
