#include "content/FilterDesign.h"

#include <benchmark/benchmark.h>

// Reading a filter file of N groups of ten tags each: the time grows about linearly in N.
static void readFilterDesign (benchmark::State& state)
{
    const auto groups = (int)state.range (0);
    juce::MemoryOutputStream text;
    text << "<Filter>";

    for (int g = 0; g < groups; ++g)
    {
        text << "<group name=\"g" << g << "\" tags=\"";
        for (int t = 0; t < 10; ++t)
            text << (t > 0 ? "|" : "") << "t" << g << "_" << t;
        text << "\"/>";
    }

    text << "</Filter>";
    const auto document = text.toString();

    for (auto _ : state)
        benchmark::DoNotOptimize (FilterDesign::fromXmlText (document));

    state.SetComplexityN (groups);
}

BENCHMARK (readFilterDesign)
    ->RangeMultiplier (4)
    ->Range (125, 8000)
    ->Unit (benchmark::kMillisecond)
    ->Complexity();
