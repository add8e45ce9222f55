// The caller's counters block: three packed 16-bit counters, their names,
// and how they are counted and reset.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include "api/counters.h"

namespace {

// Index i names the counter at byte 2 * i of the block, so a swapped name would label another
// counter's value.
TEST(Counters, NamesStandInTheOrderOfTheBlock) {
    EXPECT_STREQ(CounterNames[0], "Times Registered");
    EXPECT_STREQ(CounterNames[1], "Times Bypassed");
    EXPECT_STREQ(CounterNames[2], "Times Run");
}

// Three fields of 2 bytes at 0, 2 and 4 fill all 6 bytes, so padding or a wider type fails here.
TEST(Counters, BlockIsThreePackedSixteenBitCounters) {
    EXPECT_EQ(sizeof(RegCounters), 6u);
    EXPECT_EQ(offsetof(RegCounters, timesRegistered), 0u);
    EXPECT_EQ(offsetof(RegCounters, timesBypassed), 2u);
    EXPECT_EQ(offsetof(RegCounters, timesRun), 4u);
}

TEST(Counters, IncrementAddsOneAndStopsAt65535) {
    struct IncrementCase {
        unsigned short before;
        unsigned short after;
    };
    const IncrementCase cases[] = {{0, 1},         {1, 2},         {255, 256},
                                   {32767, 32768}, {65534, 65535}, {65535, 65535}};
    for (const IncrementCase& c : cases) {
        // The counter in the middle of a block: its neighbours stay as they are.
        RegCounters counters = {0x1111, c.before, 0x2222};
        IncrementCounter(&counters.timesBypassed);
        EXPECT_EQ(counters.timesBypassed, c.after) << "from " << c.before;
        EXPECT_EQ(counters.timesRegistered, 0x1111);
        EXPECT_EQ(counters.timesRun, 0x2222);
    }
}

TEST(Counters, ResetClearsTheThreeCountersAndNothingElse) {
    // Two guard bytes, the 6-byte block at offset 2, then two more guard bytes: 10 in all.
    unsigned char bytes[10];
    memset(bytes, 0xA5, sizeof bytes);
    RegCounters* counters = reinterpret_cast<RegCounters*>(bytes + 2);
    counters->timesRegistered = 5;
    counters->timesBypassed = 7;
    counters->timesRun = 65535;
    ResetCounters(counters);
    EXPECT_EQ(counters->timesRegistered, 0);
    EXPECT_EQ(counters->timesBypassed, 0);
    EXPECT_EQ(counters->timesRun, 0);
    // Bytes 0, 1, 8 and 9 are the guards, so a reset that writes outside bytes 2 to 7 shows here.
    for (size_t i : {0u, 1u, 8u, 9u}) {
        EXPECT_EQ(bytes[i], 0xA5) << "byte " << i;
    }
}

}  // namespace
