#include <gtest/gtest.h>

#include "core/LevelCatalogue.h"

namespace {

// The Challenge climbs: every level's goal asks for more than the last level of its kind, and
// the cities come in order.
TEST(LevelGoals, EachGoalAsksForMoreThanTheLastOfItsKind) {
    int cars = 0, emergency = 0, city = 1;
    for (int level = 1; level <= LevelCatalogue::kLevels; ++level) {
        const LevelRow* row = LevelCatalogue::row(level);
        ASSERT_NE(row, nullptr) << level;
        EXPECT_GE(row->city, city) << "level " << level;
        city = row->city;
        if (row->cars > 0) {
            EXPECT_GT(row->cars, cars) << "level " << level;
            cars = row->cars;
        } else {
            EXPECT_GT(row->emergency, emergency) << "level " << level;
            emergency = row->emergency;
        }
    }
}

}  // namespace
