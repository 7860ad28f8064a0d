#pragma once

#include "common/common_namespace.h"

#include <QMargins>
#include <QWidget>

class QLabel;

namespace common {

// The small caption above a card: title case, upper case or as stored (title case wins when
// both are asked), 10 pt in the muted colour, with an optional trailing control on its baseline.
class DashboardSectionHeader : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString titleKey;
        QWidget *trailing = nullptr;
        QMargins insets = QMargins(4, 0, 4, 8);
        bool upperCase = true;
        bool titleCase = false;
        qreal fontSize = 10;
        int fontWeight = 600;
    };

    explicit DashboardSectionHeader(Options options, QWidget *parent = nullptr);

    QString titleText() const;
    static QString resolveTitle(const QString &key, bool upperCase, bool titleCase);

private:
    QLabel *title_;
};

} // namespace common
