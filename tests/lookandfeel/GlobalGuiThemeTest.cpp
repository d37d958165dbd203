/*
 * Checks the shared GlobalGuiTheme: which colours each theme name gives, who is told of a change,
 * and how the theme's icons are recoloured. A table holds the expected value of every slot for
 * light and dark, and tests compare the whole palette after a change instead of sampling it. A
 * counting listener records notifications and can run a callback in the middle of one. Icons are
 * judged by drawing them and finding their main colour. The theme lives as long as someone holds
 * it, so the tests rely on starting without a holder, with an empty name and the light palette.
 */
#include "LookAndFeelTestSupport.h"

namespace
{
struct SlotColours
{
    // Used directly as the index into GlobalGuiTheme::colours, so renumbering a slot there means
    // renumbering its row here.
    int slot;
    juce::uint32 light, dark;
};

// Both palettes, slot by slot; 16, 18 and 24 repeat 3, 4 and 0.
const SlotColours palette[] = {
    {0, 0xff000000, 0xffe6e6e6},  {1, 0xff7d7d7d, 0xff878787},  {2, 0xffa00000, 0xffffa0a0},
    {3, 0xff838383, 0xffb7b7b7},  {4, 0xfff25e0d, 0xfff25e0d},  {5, 0xff871d1d, 0xffffcccc},
    {6, 0xff5f6e33, 0xff617035},  {7, 0xffe5e5e5, 0xff333333},  {8, 0xff514747, 0xff998c8c},
    {9, 0xffc9c9c9, 0xff454545},  {10, 0xff000000, 0xff000000}, {11, 0xffffffff, 0xffffffff},
    {12, 0xffffffff, 0xff383838}, {13, 0xff747474, 0xff8a8a8a}, {14, 0xff505050, 0xffb4b4b4},
    {15, 0xff6e6e6e, 0xff979797}, {16, 0xff838383, 0xffb7b7b7}, {17, 0xff727272, 0xff4d4d4d},
    {18, 0xfff25e0d, 0xfff25e0d}, {19, 0xffffffff, 0xffdedede}, {20, 0xffb4b4b4, 0xff6f6f6f},
    {21, 0xffe2e2e2, 0xff838383}, {22, 0xff252525, 0xffe9e9e9}, {23, 0xffe5e5e5, 0xff404040},
    {24, 0xff000000, 0xffe6e6e6}, {25, 0xff000000, 0xffffffff}, {26, 0xffffffff, 0xff555555},
    {27, 0xfff2af0d, 0xff7f4d07}, {28, 0xffd3d3d3, 0xff5e5e5e}, {29, 0xff000000, 0xff000000},
};

void expectPalette (const GlobalGuiTheme& theme, bool dark)
{
    for (const auto& row : palette)
        EXPECT_EQ (theme.colours[(size_t)row.slot].getARGB(), dark ? row.dark : row.light)
            << "slot " << row.slot << (dark ? " (dark)" : " (light)");

    // This colour is stored apart from the array, so it has to be refreshed with every palette or
    // it would keep the previous theme's value.
    EXPECT_EQ (theme.currentIconColour, theme.colours[GlobalGuiTheme::iconColour]);
}

struct CountingListener : GlobalGuiTheme::Listener
{
    void guiThemeChanged() override
    {
        ++calls;
        // The callback is optional and runs after the count, so a test may remove listeners from
        // inside it and the call is still counted.
        if (onChange)
            onChange();
    }

    int calls = 0;
    std::function<void()> onChange;
};

// The colour that covers most of a drawing's opaque pixels.
juce::Colour dominantColour (const juce::Drawable& drawable)
{
    // Only fully opaque pixels are counted, so blended edges cannot win. A drawing without any
    // gives a default colour, which is transparent and matches none of the expected values.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (image);
        drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                ++counts[c.getARGB()];

    if (counts.empty())
        return {};
    return juce::Colour (
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })
            ->first);
}
} // namespace

using ColourTheme = LookAndFeelTest;

TEST_F (ColourTheme, BothPalettesSlotBySlot)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    EXPECT_TRUE (theme->themeName.isEmpty());
    expectPalette (*theme, false);

    theme->setTheme ("Dark");
    expectPalette (*theme, true);

    theme->setTheme ("Light");
    expectPalette (*theme, false);
}

TEST_F (ColourTheme, ListenersAreToldOncePerRecognisedChangeOfName)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    CountingListener listener;
    theme->addListener (&listener);
    theme->addListener (&listener); // added once only

    struct Step
    {
        const char* name;
        int calls;
        const char* stored;
        bool dark;
    };
    // Each step starts from the name the previous one stored. The comparison is with that name and
    // not with the palette in use, which is why "Dark" after "Blue" notifies although the colours
    // are dark already. An empty name and "." both select the light palette.
    const Step steps[] = {
        {"", 0, "", false},           // the stored name already
        {"dark", 1, "dark", true},    //
        {"DARK", 0, "dark", true},    // same name ignoring case: nothing, not even stored
        {"Blue", 0, "Blue", true},    // stored, but no palette and nobody told
        {"Dark", 1, "Dark", true},    // differs from "Blue": applied again
        {".", 1, ".", false},         //
        {"light", 1, "light", false}, // differs from ".", same colours: told all the same
        {"LIGHT", 0, "light", false}, //
        {"", 1, "", false},           //
        {"Light", 1, "Light", false}, //
    };

    for (const auto& step : steps)
    {
        listener.calls = 0;
        theme->setTheme (step.name);
        EXPECT_EQ (listener.calls, step.calls) << "\"" << step.name << "\"";
        EXPECT_EQ (theme->themeName, juce::String (step.stored));
        expectPalette (*theme, step.dark);
    }

    // One removal is enough although the listener was added twice; the count of 0 below proves
    // that no second entry was left.
    theme->removeListener (&listener);
    theme->removeListener (&listener); // absent: nothing
    listener.calls = 0;
    theme->setTheme ("Dark");
    EXPECT_EQ (listener.calls, 0);
}

TEST_F (ColourTheme, ListenersRemovingThemselvesOrOthersDuringTheWalk)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    CountingListener first, second, third, fourth;
    for (auto* l : {&first, &second, &third, &fourth})
        theme->addListener (l);

    std::vector<CountingListener*> order;
    for (auto* l : {&first, &second, &third, &fourth})
        l->onChange = [&order, l] { order.push_back (l); };

    // The third removes itself and the first, which has not been told yet.
    third.onChange = [&]
    {
        order.push_back (&third);
        theme->removeListener (&third);
        theme->removeListener (&first);
    };

    // Listeners are told from the last added to the first: fourth, then third, which drops itself
    // and first, then second. The removals must neither skip second nor reach first.
    theme->setTheme ("Dark");
    EXPECT_EQ (order, (std::vector<CountingListener*>{&fourth, &third, &second}));

    order.clear();
    theme->setTheme ("Light");
    EXPECT_EQ (order, (std::vector<CountingListener*>{&fourth, &second}));

    // The two listeners still registered are locals that are destroyed before the theme pointer,
    // so they must be taken off first.
    theme->removeListener (&second);
    theme->removeListener (&fourth);
}

TEST_F (ColourTheme, IconsFollowThePaletteAndTheHeartStaysRed)
{
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    // The plain pin follows slot 0 and the themed icons follow slot 1, while the plain heart is
    // red under either theme.
    const auto check = [&] (juce::uint32 pin, juce::uint32 themed)
    {
        EXPECT_EQ (dominantColour (*theme->pinIcon).getARGB(), pin);
        EXPECT_EQ (dominantColour (*theme->pinIconThemed).getARGB(), themed);
        EXPECT_EQ (dominantColour (*theme->heartIconThemed).getARGB(), themed);
        EXPECT_EQ (dominantColour (*theme->heartIcon).getARGB(), 0xffff0000u);
        EXPECT_EQ (theme->pinIconColour.getARGB(), pin);
        EXPECT_EQ (theme->themedIconColour.getARGB(), themed);
    };

    check (0xff000000, 0xff7d7d7d);
    theme->setTheme ("Dark");
    check (0xffe6e6e6, 0xff878787);
    // Going back to Light shows that an icon already recoloured once can be recoloured again.
    theme->setTheme ("Light");
    check (0xff000000, 0xff7d7d7d);
}

TEST_F (ColourTheme, IsSharedAndRebuiltFreshAfterTheLastHolderLeaves)
{
    {
        juce::SharedResourcePointer<GlobalGuiTheme> a;
        juce::SharedResourcePointer<GlobalGuiTheme> b;
        EXPECT_EQ (&a.get(), &b.get());

        a->setTheme ("Dark");
        EXPECT_EQ (b->colours[GlobalGuiTheme::textColour].getARGB(), 0xffe6e6e6u);
    }

    // Both holders are gone by now, so this creates a new object; if the old one had survived, its
    // name would still be "Dark".
    juce::SharedResourcePointer<GlobalGuiTheme> again;
    EXPECT_TRUE (again->themeName.isEmpty());
    expectPalette (*again, false);
}
