#include <gtest/gtest.h>

#include "platform/KeyboardFocus.h"

// Three signs on a row and one below the middle one:   0   1   2
//                                                           3
TEST(KeyboardFocus, TabWalksTheReadingOrderAndArrowsGoToTheNearestInTheirDirection) {
    const std::vector<Rect> areas = {
        {400, 100, 80, 60},  // 1 (listed first: the order of the list is not the reading order)
        {100, 110, 80, 60},  // 0, a little lower than 1 but on the same row
        {700, 100, 80, 60},  // 2
        {410, 400, 80, 60},  // 3
    };
    const int s0 = 1, s1 = 0, s2 = 2, s3 = 3;
    struct Case {
        int from;
        Key key;
        int to;
    };
    const Case cases[] = {
        {-1, Key::Tab, s0},   {-1, Key::Right, s0},   {-1, Key::BackTab, s3},
        {s0, Key::Tab, s1},   {s1, Key::Tab, s2},     {s2, Key::Tab, s3},
        {s3, Key::Tab, s0},   {s0, Key::BackTab, s3}, {s1, Key::BackTab, s0},
        {s0, Key::Right, s1}, {s1, Key::Right, s2},   {s2, Key::Right, s2},  // nothing further right
        {s1, Key::Down, s3},  {s3, Key::Up, s1},      {s0, Key::Down, s3},
        {s3, Key::Left, s0},  {s0, Key::Up, s0},      {s1, Key::Escape, s1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextFocus(areas, c.from, c.key), c.to) << "from " << c.from << " key " << keyName(c.key);
    EXPECT_EQ(nextFocus({}, -1, Key::Tab), -1);
}
