#pragma once

#include "features/features_namespace.h"
#include "ui/theme/vyrel_text_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace features::calculator {

// One line of text painted in the theme's colour of the moment. Too long a text is either
// shrunk until it fits (figures, which must stay whole) or cut with an ellipsis.
class ConfiguratorLineText : public QWidget {
    Q_OBJECT

public:
    enum class Overflow { shrink, elide };

    ConfiguratorLineText(VyrelTextStyle style, std::function<QColor()> color, Qt::Alignment alignment,
                         Overflow overflow, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VyrelTextStyle style_;
    // The style's font and the text's natural width, measured once per text: layouts ask for the
    // size hint many times per pass, and a measure shapes the whole text again.
    QFont font_;
    qreal natural_ = 0;
    int lineHeight_ = 0;
    std::function<QColor()> color_;
    Qt::Alignment alignment_;
    Overflow overflow_;
    QString text_;
};

// Wrapped text of at most `maxLines` lines, the last one cut with an ellipsis when needed.
class ConfiguratorClampedText : public QWidget {
    Q_OBJECT

public:
    ConfiguratorClampedText(VyrelTextStyle style, std::function<QColor()> color, int maxLines,
                            QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesFor(int width) const;

    struct Wrapped {
        int width;
        QFont font;
        QStringList lines;
    };
    static constexpr qsizetype kWrappedWidths = 4;

    VyrelTextStyle style_;
    std::function<QColor()> color_;
    int maxLines_;
    QString text_;
    mutable QList<Wrapped> wrapped_;
};

} // namespace features::calculator
