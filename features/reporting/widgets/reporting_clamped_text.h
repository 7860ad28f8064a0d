#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

namespace features::reporting {

// A text wrapped onto at most a number of lines, the last one cut with "…" when the text goes on.
// Its height follows its width. The colour is asked for at paint time, so it follows the theme.
class ReportingClampedText : public QWidget {
    Q_OBJECT

public:
    ReportingClampedText(const QString &text, const QFont &font, int maxLines, std::function<QColor()> color,
                         QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // The lines the text takes at `width`, the last one cut when needed.
    QStringList linesFor(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    int maxLines_;
    std::function<QColor()> color_;
};

} // namespace features::reporting
