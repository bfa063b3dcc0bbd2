// The time line's clock: minutes and whole seconds, cut as a player's clock counts them.
#include <gtest/gtest.h>

#include "host/time_line_overlay.h"

TEST(TimeLineTextTest, ShowTimeAsMinutesAndWholeSeconds) {
    struct Case {
        float showMs;
        const char* text;
    };
    const Case cases[] = {
        {-16.7f, "0:00"},   {0.0f, "0:00"},     {999.9f, "0:00"},    {1000.0f, "0:01"},
        {59999.0f, "0:59"}, {60000.0f, "1:00"}, {306000.0f, "5:06"}, {6000000.0f, "100:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShowTimeText(c.showMs), c.text) << c.showMs;
}
