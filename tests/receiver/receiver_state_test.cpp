// The receiver state's start values and its shared values.
#include "receiver/receiver_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::testing {
namespace {

// Pins the start values of a fresh ReceiverState that a zeroed object would not have, then checks
// that a copy carries the values set since construction.
TEST(ReceiverState, StartValuesThatAreNotZero)
{
    const auto s = std::make_unique<receiver::ReceiverState>();
    EXPECT_EQ(s->Totalbuffers, 10); // 13160 bytes per hand-over before the configuration is read
    EXPECT_EQ(s->GraphVideoPid, 0xFFFF);
    EXPECT_EQ(s->GraphAudioPid, 0xFFFF);
    EXPECT_DOUBLE_EQ(s->ConstellScale, 1.2);
    EXPECT_TRUE(s->ChannelsClosed);
    EXPECT_EQ(s->BoardEdition.load(), receiver::Edition{});
}

TEST(ReceiverState, CopyTakesTheCurrentValues)
{
    auto s = std::make_unique<receiver::ReceiverState>();
    s->NimKind = 5;
    s->BoardEdition.store({false, false, true, true});
    s->ConfigSettings.set("Version", "991h");
    s->ConstellIQ.Q[15] = -7;
    // The copy is made after all four writes, and each written value differs from what a fresh
    // state is expected to hold, so a member left out of copying would fail below.
    const receiver::ReceiverState copy = *s;
    EXPECT_EQ(copy.NimKind, 5);
    EXPECT_TRUE(copy.BoardEdition.Pro2);
    EXPECT_EQ(copy.ConfigSettings.get("Version"), "991h");
    // A key that was never set gives a result that tests false.
    EXPECT_FALSE(copy.ConfigSettings.get("missing"));
    EXPECT_EQ(copy.ConstellIQ.Q[15], -7);
}

} // namespace
} // namespace ondrel::testing
