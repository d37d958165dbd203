#pragma once

#include "dsp/Shaper.h"
#include "dsp/VectorUnits.h"

#include <fstream>
#include <string>

// What a benchmark ran on, read when it runs: figures from another processor (or from this
// one under another name) do not compare, so the table says which it was.
namespace processorinfo
{
// The first value of each field of /proc/cpuinfo that the line names.
inline std::string cpuinfoField (const std::string& name)
{
    std::ifstream in ("/proc/cpuinfo");
    std::string line;
    while (std::getline (in, line))
    {
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr (0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        if (key == name)
        {
            const auto start = line.find_first_not_of (' ', colon + 1);
            return start == std::string::npos ? std::string() : line.substr (start);
        }
    }
    return {};
}

inline const char* unitsName (VectorUnits units)
{
    switch (units)
    {
    case VectorUnits::avx512:
        return "AVX-512";
    case VectorUnits::avx2:
        return "AVX2";
    case VectorUnits::base:
        break;
    }
    return "base x86-64 (SSE2)";
}

// "AMD EPYC, family 25 model 1 stepping 1; the DSP runs its AVX2 forms, the tanh curve and the
// resamplers with FMA"
inline std::string describe()
{
    std::string name = cpuinfoField ("model name");
    if (name.empty())
        name = "unknown processor";
    const std::string family = cpuinfoField ("cpu family"), model = cpuinfoField ("model"),
                      stepping = cpuinfoField ("stepping");
    if (!family.empty())
        name += ", family " + family + " model " + model + " stepping " + stepping;
    name += "; the DSP runs its ";
    name += unitsName (vectorUnitsOfThisProcessor());
    name += " forms";
    // The resamplers fuse in their AVX2 forms only; the AVX-512 forms keep multiplies and adds apart.
    const bool fused = Shaper::fusedMultiplyAddAvailable();
    if (vectorUnitsOfThisProcessor() == VectorUnits::avx2)
        name += fused ? ", the tanh curve and the resamplers with FMA"
                      : ", the tanh curve and the resamplers without FMA";
    else if (vectorUnitsOfThisProcessor() == VectorUnits::avx512)
        name += fused ? ", the tanh curve with FMA" : ", the tanh curve without FMA";
    return name;
}
} // namespace processorinfo
