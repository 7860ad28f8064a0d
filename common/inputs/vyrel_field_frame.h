#pragma once

#include "common/common_namespace.h"

#include <QWidget>

class QHBoxLayout;

namespace common {

// The box of the kit's text fields: the input fill, a 10 px rounded outline in the border colour,
// the primary colour while the editor inside has focus, the error colour in the error state and
// the faded forms of both when disabled. Holds an optional prefix, the editor and an optional
// suffix in a row.
class VyrelFieldFrame : public QWidget {
    Q_OBJECT

public:
    explicit VyrelFieldFrame(QWidget *editor, QWidget *parent = nullptr);

    QWidget *editor() const { return editor_; }
    void setPrefix(QWidget *prefix);
    void setSuffix(QWidget *suffix);
    QWidget *prefix() const { return prefix_; }
    QWidget *suffix() const { return suffix_; }

    // Space between the box's outline and the editor (multi-line inputs pad their text).
    void setContentPadding(const QMargins &padding);

    void setError(bool error);
    bool hasError() const { return error_; }
    bool editorHasFocus() const;

    static constexpr int kHeight = 40;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *editor_;
    QWidget *prefix_ = nullptr;
    QWidget *suffix_ = nullptr;
    QHBoxLayout *row_;
    bool error_ = false;
};

} // namespace common
