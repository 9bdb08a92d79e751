// The very large blocks a long log needs: made a stretch at a time so that the
// work making them can stop meanwhile (quitting or closing while a long log loads
// or is recalculated), and copied the same way.

#include "LargeBlocks.h"
#include "RecordSnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(LargeBlocks, MakingAndCopyingStopBetweenStretchesWhenAsked)
{
    struct Case {
        const char *what;
        std::size_t count;
        int stopAtAsk;              // the ask that says stop (0: none does)
        bool made;
        std::size_t madeCount;      // elements made when it ends
    };
    const Case cases[] = {
        {"never stopped", 10000, 0, true, 10000},
        {"stopped before the first stretch", 10000, 1, false, 0},
        {"stopped after two stretches", 10000, 3, false, 2 * 4096},
        {"nothing to make asks nothing", 0, 1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> v;
        int asks = 0;
        const bool made = MakeLarge(v, c.count, [&] { return ++asks == c.stopAtAsk; }, 4096);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(v.size(), c.madeCount);
        EXPECT_GE(v.capacity(), c.count) << "the room is taken once, before the elements";
    }

    // A snapshot of records in parts, one of them still to load (empty records).
    auto records = [](qint32 from, qint32 count) {
        auto array = std::make_shared<LogIntervalArray>(std::size_t(count));
        for (qint32 i = 0; i < count; ++i)
            (*array)[std::size_t(i)].SampleTime = from + i;
        return std::shared_ptr<const LogIntervalArray>(std::move(array));
    };
    const RecordSnapshot snapshot(std::vector<RecordSnapshot::Part>{
        {1, 5000, records(1, 5000)}, {5001, 4000, nullptr}, {9001, 1000, records(9001, 1000)}});
    const LogIntervalArray whole = snapshot.copy();
    ASSERT_EQ(whole.size(), 10000u);
    EXPECT_EQ(whole[0].SampleTime, 1);
    EXPECT_EQ(whole[5000].SampleTime, 0) << "a record still to load reads empty";
    EXPECT_EQ(whole[9999].SampleTime, 10000);

    int asks = 0;
    const std::optional<LogIntervalArray> copied = snapshot.copy([&asks] { ++asks; return false; });
    ASSERT_TRUE(copied.has_value());
    ASSERT_EQ(copied->size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ((*copied)[i].SampleTime, whole[i].SampleTime) << i;
    EXPECT_GE(asks, 4) << "the copy was made without asking between stretches";
    asks = 0;
    EXPECT_FALSE(snapshot.copy([&asks] { return ++asks == 2; }).has_value()) << "the copy did not stop";
    EXPECT_EQ(asks, 2);
}

} // namespace
