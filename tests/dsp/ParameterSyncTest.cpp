/*
 * Runs a parameter sync against a small XML definition and checks which parameters a core is told
 * about, and in what order. A recording core logs the callbacks as a list of numbers, so one
 * comparison covers the start, the order and the end. The last test syncs a real core instead and
 * judges the result by its audio. In each test the manager loads its definitions before a core is
 * synced from it.
 */
#include "CoreHarness.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Index 20 stands before 19 so that document order and id order differ; otherwise the two walks
// could not be told apart.
const char* const definitions = "<?xml version='1.0' encoding='utf-8'?>\n"
                                "<PluginParameters application='Test'>\n"
                                "<param index='0' name='Dynamics' type='float' value='0.25'/>\n"
                                "<param index='20' name='Output Volume' type='float' value='0.5'/>\n"
                                "<param index='19' name='FX' type='float' value='0.0'/>\n"
                                "</PluginParameters>\n";

struct RecordingCore : BasePluginCore
{
    using BasePluginCore::BasePluginCore;
    // A null parameter is logged as -1, so a missing id that was passed on would show up in the
    // expected list.
    void parameterChanged (Parameter* p) override { seen.push_back (p != nullptr ? p->getId() : -1); }
    void parameterSyncStarting() override { seen.push_back (-100); }
    void parameterSyncFinished() override { seen.push_back (-200); }
    IdRanges getParameterIdRanges() override { return ranges; }
    std::vector<int> seen;
    // Left empty, this selects the walk over every parameter.
    IdRanges ranges;
};

TEST (ParameterSync, EveryParameterInOrderOfAdditionWhenNoRangesAreGiven)
{
    ParameterManager manager (definitions, (int)std::strlen (definitions));
    manager.loadDefinitions();
    RecordingCore core (&manager);
    core.syncAllParameters();
    ASSERT_EQ ((int)core.seen.size(), manager.getNumParameters() + 2);
    EXPECT_EQ (core.seen.front(), -100);
    EXPECT_EQ (core.seen.back(), -200);
    for (int i = 0; i < manager.getNumParameters(); ++i)
        EXPECT_EQ (core.seen[(size_t)i + 1], manager.getParameterAt (i)->getId());
    // the framework's own parameters come first, then the document's in its order
    EXPECT_EQ (core.seen[1], 100000);
    EXPECT_EQ (core.seen[core.seen.size() - 2], 19);
}

TEST (ParameterSync, RangesWalkIdsAndSkipMissingOnes)
{
    ParameterManager manager (definitions, (int)std::strlen (definitions));
    manager.loadDefinitions();
    RecordingCore core (&manager);
    // The higher range goes in first: 19 and 20 must come before 0, so ranges are walked in the
    // order added, not sorted.
    core.ranges.add ({18, 22});
    core.ranges.add ({0, 2});
    core.syncAllParameters();
    EXPECT_EQ (core.seen, (std::vector<int>{-100, 19, 20, 0, -200}));
}

TEST (ParameterSync, ProductCoreTakesTheValuesFromTheManager)
{
    ParameterManager manager (definitions, (int)std::strlen (definitions));
    manager.loadDefinitions();
    SampleRateContext context;
    SkorvathCore core (&manager, context);
    core.syncAllParameters();
    core.setParameter (Id::processingQuality, 0.0f, 0, false); // Draft
    core.setMaximumBlockSize (256);
    core.prepare (true, true);
    // FX 0 and unity output from the manager: the output is the input delayed
    auto in = noise (1024, 0.5f, 71);
    auto l = in, r = in;
    core.processStereo (l.data(), r.data(), l.data(), r.data(), 256, false);
    core.processStereo (l.data() + 256, r.data() + 256, l.data() + 256, r.data() + 256, 256, false);
    // Output 256, the first of the second block, must equal input 110 from the first, so the delay
    // has to carry over between calls.
    for (size_t i = 146; i < 512; ++i)
        ASSERT_EQ (l[i], in[i - 146]) << i;
}
} // namespace
