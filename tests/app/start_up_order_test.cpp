// The receiver's start-up order as a call trace: each step in its place, where a failed step ends it, and
// the hint window released once the bridge is up, whichever way start-up ends from there.
#include "app/start_up.h"

#include "hardware/stop_request.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::testing {
namespace {

using Trace = std::vector<std::string>;

// Records each step; one step can fail or raise.
class RecordedStartUp final : public app::StartUpSteps {
public:
    // A step is recorded before it can signal, throw or fail, so the step that ends start-up is
    // itself in the trace.
    Trace trace;
    // Empty means that no step fails, since no step has an empty name; the same holds for the two
    // strings below.
    std::string failingStep;
    std::string raisingStep;
    std::string signalledStep; // a signal comes while this step runs

    bool ChooseConfigFile() override { return Step("config file"); }
    void PlaceWindow() override { Step("place"); }
    void StartLog() override { Step("log"); }
    bool BringUpBridge() override { return Step("bridge"); }
    bool DetectFrontEnd() override { return Step("detect"); }
    bool IdentifyFrontEnd() override { return Step("identify"); }
    void InitDemodulator() override { Step("demodulator"); }
    void InitTuners() override { Step("tuners"); }
    void ReadReferences() override { Step("references"); }
    void SetStartValues() override { Step("start values"); }
    void ReadConfiguration() override { Step("configuration"); }
    void StartFrontPanel() override { Step("front panel"); }
    void StartUdp() override { Step("udp"); }
    void StartSelection() override { Step("selection"); }
    void StartPlayback() override { Step("playback"); }
    void StartSoundAndTrace() override { Step("sound and trace"); }
    void StartProgrammeList() override { Step("programme list"); }
    void DisablePhoto() override { Step("photo off"); }
    void ReleaseHint() override { Step("hint released"); }

private:
    // The order matters: the name is recorded first, then the signal is raised, then the
    // exception, and the result comes last. The void steps drop that result, so `failingStep` has
    // an effect only on "config file", "bridge", "detect" and "identify"; a void step can end
    // start-up only by a signal or an exception.
    bool Step(const std::string& name)
    {
        trace.push_back(name);
        if (name == signalledStep)
            hw::RequestStop();
        if (name == raisingStep)
            throw std::runtime_error(name);
        return name != failingStep;
    }
};

TEST(StartUpOrder, EachStepInItsPlaceAndAFailedStepEndsIt)
{
    const Trace full = {"config file", "place",         "log",          "bridge",     "detect",
                        "identify",    "demodulator",   "tuners",       "references", "start values",
                        "configuration", "front panel", "udp",          "selection",  "playback",
                        "sound and trace", "programme list", "photo off", "hint released"};
    // The argument counts steps from one, so upTo(4) is "config file", "place", "log", "bridge".
    // Moving or adding a step in `full` shifts the counts used in the tables below.
    const auto upTo = [&](size_t steps) { return Trace(full.begin(), full.begin() + static_cast<long>(steps)); };
    const auto upToThenHint = [&](size_t steps) {
        Trace trace = upTo(steps);
        trace.push_back("hint released");
        return trace;
    };
    struct Case {
        const char* name;
        std::string failingStep;
        std::string raisingStep;
        Trace expected;
        bool started;
    };
    // No row sets `raisingStep`: a raised exception leaves RunStartUp without a result to compare,
    // so that case has its own check at the end.
    const std::vector<Case> cases = {
        {"every step", "", "", full, true},
        {"a signal during the configuration file's message", "config file", "", upTo(1), false},
        {"the bridge fails: no hint was shown", "bridge", "", upTo(4), false},
        {"no front end", "detect", "", upToThenHint(5), false},
        {"a module the board cannot carry", "identify", "", upToThenHint(6), false},
    };
    for (const Case& c : cases) {
        RecordedStartUp steps;
        steps.failingStep = c.failingStep;
        EXPECT_EQ(app::RunStartUp(steps), c.started) << c.name;
        EXPECT_EQ(steps.trace, c.expected) << c.name;
    }

    // A signal ends start-up after the step it came in, the hint released once the bridge is up.
    hw::StopEndsActionsOnThisThread();
    // A signal during "bridge" gives upTo(4) without the hint, just as a failed bridge does, while
    // one during "detect", the next step, adds the release. For "photo off" the trace equals
    // `full`, because the release is the only step left, yet RunStartUp must still return false.
    const std::vector<std::pair<std::string, Trace>> signalled = {
        {"config file", upTo(1)},
        {"log", upTo(3)},
        {"bridge", upTo(4)},
        {"detect", upToThenHint(5)},
        {"demodulator", upToThenHint(7)},
        {"configuration", upToThenHint(11)},
        {"photo off", full},
    };
    for (const auto& [step, expected] : signalled) {
        hw::ClearStopRequest(); // nothing left of another test's exit
        RecordedStartUp steps;
        steps.signalledStep = step;
        EXPECT_FALSE(app::RunStartUp(steps)) << step;
        EXPECT_EQ(steps.trace, expected) << "a signal during " << step;
        // The request outlives the RecordedStartUp that made it. Left pending, it would end the
        // raising run below before that run reached its own step.
        hw::ClearStopRequest();
    }

    // "configuration" is the eleventh step, so the trace holds eleven names and then the hint's
    // release. The exception must also reach the caller: RunStartUp may tidy up but not swallow
    // it.
    RecordedStartUp raising;
    raising.raisingStep = "configuration";
    EXPECT_THROW(app::RunStartUp(raising), std::runtime_error);
    EXPECT_EQ(raising.trace, upToThenHint(11)) << "a step that raises still releases the hint";
}

} // namespace
} // namespace ondrel::testing
