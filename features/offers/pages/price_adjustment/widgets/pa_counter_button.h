#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppPressScale; }

namespace features::offers {

// The minus or plus of a percent counter: a 36 px square with a drawn glyph. Without an action it
// is disabled (dimmed, no press effect); with one it shrinks while pressed and reacts to the
// keyboard too.
class PaCounterButton : public QWidget {
    Q_OBJECT

public:
    explicit PaCounterButton(bool plus, QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool isActive() const { return static_cast<bool>(action_); }
    // Presses it as a tap would; nothing while disabled.
    void tap();

private:
    class Glyph;

    std::function<void()> action_;
    Glyph *glyph_;
    AppPressScale *scale_;
};

} // namespace features::offers
