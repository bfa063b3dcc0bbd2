// The F3 graph's figures: the last frames it holds, and the median of the current routine's.
#include <gtest/gtest.h>

#include "host/frame_graph.h"

TEST(FrameGraphTest, HoldsTheLastFramesAndTheCurrentRoutinesMedian) {
    FrameGraph graph;
    EXPECT_EQ(graph.RoutineMedianMs(), 0.0f);
    for (const double ms : {10.0, 40.0, 20.0}) graph.Record(1, ms);
    EXPECT_FLOAT_EQ(graph.RoutineMedianMs(), 20.0f);
    // A new routine's median counts its own frames only.
    graph.Record(2, 5.0);
    EXPECT_FLOAT_EQ(graph.RoutineMedianMs(), 5.0f);

    for (std::size_t i = 0; i < FrameGraph::kFrames; ++i) graph.Record(2, 100.0 + i);
    ASSERT_EQ(graph.RecentMs().size(), FrameGraph::kFrames);
    EXPECT_FLOAT_EQ(graph.RecentMs().front(), 100.0f);
    EXPECT_FLOAT_EQ(graph.RecentMs().back(), 100.0f + FrameGraph::kFrames - 1);
}
