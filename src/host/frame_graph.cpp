// The frame-time graph: the times kept, and drawn as white quads blended over the picture.
#include "host/frame_graph.h"

#include <algorithm>

#include "demo/demo_state.h"
#include "demo/pass_2d.h"
#include "host/overlay_panel.h"

// Keeps frame times in two sets and draws them: the last kFrames for the bars, and all since the
// routine last changed for the median. Record feeds both, and a new routine number empties only
// the second, so the bars run on across the change. Draw does nothing while the graph is hidden,
// but recording continues, so the graph has its history when it is shown.
void FrameGraph::Record(int routine, double frameMs) {
    recentMs_.push_back(static_cast<float>(frameMs));
    if (recentMs_.size() > kFrames) recentMs_.pop_front();
    if (routine != routine_) {
        routine_ = routine;
        routineMs_.clear();
    }
    routineMs_.push_back(static_cast<float>(frameMs));
}

float FrameGraph::RoutineMedianMs() const {
    if (routineMs_.empty()) return 0.0f;
    std::vector<float> sorted = routineMs_;
    // For an even count this is the upper of the two middle times: 10, 12, 16 and 20 give 16.
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

void FrameGraph::Draw() const {
    if (!shown_) return;
    const float width = SurfaceWidth();
    const float height = SurfaceHeight();
    const float left = 0.02f * width;
    const float top = 0.03f * height;
    const float graphWidth = 0.3f * width;
    const float graphHeight = 0.15f * height;
    const float bottom = top + graphHeight;
    const float barWidth = graphWidth / static_cast<float>(kFrames);
    const auto yAt = [&](float ms) {
        // At a top of 50 ms, a 25 ms frame reaches half the height and a 70 ms frame stops at the
        // top.
        return bottom - graphHeight * std::clamp(ms / kTopMs, 0.0f, 1.0f);
    };

    Pass2D pass("frame graph");
    DarkenOverlayPanel(pass, left - 3.0f, top - 3.0f, left + graphWidth + 3.0f, bottom + 3.0f);
    pass.Alpha(0.7f);
    // Newest at the right edge.
    float x = left + graphWidth - barWidth * static_cast<float>(recentMs_.size());
    for (const float ms : recentMs_) {
        // On a surface 800 wide the step is 0.8, so bars are drawn 1 wide and overlap slightly.
        pass.Quad(x, yAt(ms), x + std::max(barWidth, 1.0f), bottom);
        x += barWidth;
    }
    pass.Alpha(1.0f);
    const float screenFrame = yAt(kScreenFrameMs);
    pass.Quad(left, screenFrame - 0.5f, left + graphWidth, screenFrame + 0.5f);
    // The median dashed, so it is told from the 16.7 ms line where they meet.
    const float median = yAt(RoutineMedianMs());
    for (float dash = left; dash < left + graphWidth; dash += 8.0f) {
        pass.Quad(dash, median - 1.0f, std::min(dash + 4.0f, left + graphWidth), median + 1.0f);
    }
}
