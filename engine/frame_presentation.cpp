/*
 * Tracks the latest constructed FramePresentation in a file-wide pointer, and sets the presented
 * flag before emitting, so directly connected slots already read true.
 */
#include "engine/frame_presentation.h"

namespace engine {

namespace {
FramePresentation *g_running = nullptr;
}

FramePresentation::FramePresentation()
{
    g_running = this;
}

FramePresentation::~FramePresentation()
{
    if (g_running == this)
        g_running = nullptr;
}

FramePresentation *FramePresentation::current()
{
    return g_running;
}

void FramePresentation::markPresented()
{
    framePresented_ = true;
    Q_EMIT framePresented();
}

} // namespace engine
