#pragma once

#include "features/features_namespace.h"

#include <QFuture>
#include <QVariant>
#include <QWidget>

class QVBoxLayout;

namespace features::calculator {

// The chooser's list: progress while loading, the load error, the empty text, or a header and
// one row per template. A row puts its template into the configurator and closes the chooser.
class ConfiguratorTemplatesChooser : public QWidget {
    Q_OBJECT

public:
    // The answer of a chooser whose user asked for a new template.
    static inline const QString kCreateAnswer = QStringLiteral("create");

    explicit ConfiguratorTemplatesChooser(QWidget *parent = nullptr);

    // Opens the chooser as a sheet; completes with kCreateAnswer or with nothing.
    static QFuture<QVariant> show(QWidget *context);

private:
    void rebuild();

    QVBoxLayout *column_;
};

} // namespace features::calculator
