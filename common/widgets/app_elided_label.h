#pragma once

#include "common/common_namespace.h"

#include <QLabel>

namespace common {

// A one-line label that never asks for more width than it gets: where its text does not fit,
// it shows the text cut with an ellipsis, and the whole text again once there is room.
class AppElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit AppElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // What the label shows in full when it fits; text() is what it shows now.
    void setFullText(const QString &text);
    const QString &fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString full_;
};

} // namespace common
