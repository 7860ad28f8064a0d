#pragma once

#include "engine/engine_export.h"

#include <QObject>

namespace engine {

// What code below the screens may know of the running engine: whether its first frame is on
// screen yet. The engine is one; work that the first screen does not need waits for this
// without linking the screens' toolkit.
class KORVALINE_ENGINE_EXPORT FramePresentation : public QObject {
    Q_OBJECT

public:
    ~FramePresentation() override;

    // The running engine's; null when none runs.
    static FramePresentation *current();

    // True once the shown view has finished painting a frame: the first frame anybody sees.
    bool hasPresentedFrame() const noexcept { return framePresented_; }

Q_SIGNALS:
    // Once, after the first paint of the shown view has finished. Work that the first screen
    // does not need waits for this rather than for a drawn frame, which comes before the window
    // is even shown.
    void framePresented();

protected:
    FramePresentation();
    void markPresented();

private:
    bool framePresented_ = false;
};

} // namespace engine
