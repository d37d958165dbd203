#include "content/FilterDesign.h"
#include "content/PackageContent.h"
#include "content/SafeXml.h"
#include "tools/PackageWriter.h"

#include <benchmark/benchmark.h>
#include <expat.h>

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

//==============================================================================
// A document with a comment of N bytes before its outer element, read through the safe
// reader whole and as a header scan: both grow linearly in N.
static std::string commentedPreset (size_t commentBytes)
{
    return "<!--" + std::string (commentBytes, 'c') + "--><Preset author=\"A\"><Parameters/></Preset>";
}

static void readCommentedDocument (benchmark::State& state)
{
    const auto text = commentedPreset ((size_t)state.range (0));
    SafeXml::Options options;
    options.outerElementOnly = state.range (1) != 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (SafeXml::parse (text.data(), text.size(), options));

    state.SetComplexityN (state.range (0));
}

BENCHMARK (readCommentedDocument)
    ->ArgsProduct ({benchmark::CreateRange (1 << 18, 1 << 23, 4), {0, 1}})
    ->ArgNames ({"bytes", "headerOnly"})
    ->Unit (benchmark::kMillisecond);

// The same comment handed to expat itself in pieces of 64 KB, as a reader of a stream would:
// expat 2.5.0 scans the unfinished comment again with every piece, so the time grows with
// the square of its length. What the safe reader avoids, measured here.
static void expatInPieces (benchmark::State& state)
{
    const auto text = commentedPreset ((size_t)state.range (0));

    for (auto _ : state)
    {
        auto* parser = XML_ParserCreate ("UTF-8");
        for (size_t at = 0; at < text.size(); at += 65536)
        {
            const auto piece = std::min ((size_t)65536, text.size() - at);
            XML_Parse (parser, text.data() + at, (int)piece,
                       at + piece == text.size() ? XML_TRUE : XML_FALSE);
        }
        XML_ParserFree (parser);
    }

    state.SetComplexityN (state.range (0));
}

BENCHMARK (expatInPieces)->RangeMultiplier (4)->Range (1 << 18, 1 << 22)->Unit (benchmark::kMillisecond);

// A document with N different attribute names (up to the reader's limit), spread over
// elements of 32 attributes each.
static void readManyNames (benchmark::State& state)
{
    const auto names = (int)state.range (0);
    std::string text = "<r>";
    for (int i = 0; i < names; i += 32)
    {
        text += "<e";
        for (int a = i; a < std::min (names, i + 32); ++a)
            text += " n" + std::to_string (a) + "=\"v\"";
        text += "/>";
    }
    text += "</r>";

    for (auto _ : state)
        benchmark::DoNotOptimize (SafeXml::parse (text.data(), text.size()));

    state.SetComplexityN (names);
}

BENCHMARK (readManyNames)->RangeMultiplier (4)->Range (64, 1020)->Unit (benchmark::kMicrosecond);

//==============================================================================
namespace
{
// What the factory source asks of the plug-in while it lists: nothing but names.
class ListingPlugin : public ContentPlugin
{
public:
    const ParameterNames& getPresetParameterNames() const override { return names; }
    void capturePreset (Preset*, int) override {}
    void beginPresetChange (int) override {}
    void applyPreset (const Preset*, int, bool) override {}
    void endPresetChange (int) override {}
    void setCurrentItemInfo (const ContentInfo&, int) override {}
    juce::String getCurrentPresetName (int) const override { return {}; }
    juce::String getContentTypeVersion (int) const override { return {}; }
    juce::File getContentSettingsFolder (int) const override { return {}; }

    struct NoNames : ParameterNames
    {
        int getParameterId (const juce::String&) const override { return -1; }
        juce::String getParameterName (int) const override { return {}; }
    } names;
};
} // namespace

// Listing a signed package of N presets, each with a tag of its own: the time grows about
// linearly in N, up to the most entries a package may hold.
static void listPackage (benchmark::State& state)
{
    const auto count = (int)state.range (0);
    juce::RSAKey publicKey, privateKey;
    juce::RSAKey::createKeyPair (publicKey, privateKey, 160);

    std::vector<PackageWriter::Entry> entries;
    for (int i = 0; i < count; ++i)
    {
        const auto text = "<Preset tags=\"T" + juce::String (i) + "\"/>";
        entries.push_back (
            {"P" + juce::String (i) + ".skprs2", juce::MemoryBlock (text.toRawUTF8(), text.length())});
    }

    const auto file = juce::File::createTempFile (".kelvrapkg");
    PackageWriter::pack (file, entries, privateKey);
    ListingPlugin plugin;

    for (auto _ : state)
    {
        PresetsPackageContent<Preset> source (plugin, "Factory",
                                              std::make_unique<Package> (file, publicKey.toString()), 0,
                                              ".skprs2", false, false);
        source.refresh (false);
        benchmark::DoNotOptimize (source.getItems().size());
    }

    file.deleteFile();
    state.SetComplexityN (count);
}

BENCHMARK (listPackage)
    ->RangeMultiplier (4)
    ->Range (256, 16384)
    ->Unit (benchmark::kMillisecond)
    ->Complexity();
