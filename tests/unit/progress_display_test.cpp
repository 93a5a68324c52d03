// progress_display_test - when the progress line appears, how it is redrawn and how it is wiped.
// SPDX-License-Identifier: Zlib
#include "progress_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace crunch {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point time{};
    ProgressDisplay::Clock clock()
    {
        return [this] { return time; };
    }
};

// What a display prints over a whole run of updates calls, step apart, the i-th saying i of
// total steps are done.
std::string printedOver(bool enabled, std::chrono::milliseconds step, int updates, std::uint64_t total)
{
    FakeClock fake;
    std::ostringstream out;
    {
        ProgressDisplay display("big", enabled, out, fake.clock());
        for (int i = 0; i < updates; ++i) {
            fake.time += step;
            display.update(static_cast<std::uint64_t>(i), total);
        }
    }
    return out.str();
}

TEST(ProgressDisplay, ShowsNothingDuringTheFirstSecond)
{
    EXPECT_EQ(printedOver(true, 99ms, 10, 10), "");
    EXPECT_EQ(printedOver(true, 100ms, 10, 10), "\rbig: 90%\r        \r") << "the last update comes at one second";
}

TEST(ProgressDisplay, ALongRunIsShownRedrawnAtMostFiveTimesASecondAndWiped)
{
    FakeClock fake;
    std::ostringstream out;
    ProgressDisplay display("big", true, out, fake.clock());
    fake.time += 1000ms;
    display.update(25, 100);
    EXPECT_EQ(out.str(), "\rbig: 25%");
    fake.time += 199ms;
    display.update(30, 100);  // too soon
    fake.time += 1ms;
    display.update(30, 100);
    fake.time += 500ms;
    display.update(30, 100);  // the same percentage
    fake.time += 500ms;
    display.update(2000, 1000);  // past the total counts as all of it
    EXPECT_EQ(out.str(), "\rbig: 25%\rbig: 30%\rbig: 100%");
    display.finish();
    EXPECT_EQ(out.str(), "\rbig: 25%\rbig: 30%\rbig: 100%\r         \r");
    display.finish();
    EXPECT_EQ(out.str(), "\rbig: 25%\rbig: 30%\rbig: 100%\r         \r") << "a second finish adds nothing";
}

TEST(ProgressDisplay, OffMeansNothingHoweverLongTheRun)
{
    EXPECT_EQ(printedOver(false, 1s, 101, 100), "");
}

TEST(ProgressDisplay, AShownLineIsWipedWhenTheDisplayEnds)
{
    FakeClock fake;
    std::ostringstream out;
    {
        ProgressDisplay display("x", true, out, fake.clock());
        fake.time += 2s;
        display.update(1, 2);
    }
    EXPECT_EQ(out.str(), "\rx: 50%\r      \r");
}

} // namespace
} // namespace crunch
