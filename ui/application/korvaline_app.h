#pragma once

#include "ui/ui_namespace.h"

#include <QPointer>
#include <QWidget>

namespace ui {

// The root of the screen tree, handed to the engine once start-up has finished. It holds the
// themed application frame and restyles it whenever the theme or the language of the settings
// store changes, so both take effect at once, without a restart and without losing what the
// screens below hold.
class KorvalineApp : public QWidget {
    Q_OBJECT

public:
    explicit KorvalineApp(QWidget *parent = nullptr);

    // The application frame: its palette and locale follow the settings store, and it holds the
    // root navigator.
    QWidget *themeWrapper() const { return wrapper_; }

private:
    void applySettings();

    QPointer<QWidget> wrapper_;
};

} // namespace ui
