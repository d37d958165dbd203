#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <juce_graphics/juce_graphics.h>

// Finding the pixels of a text in a picture and judging them: how well the text stands out from
// what lies behind it (the contrast ratio of the Web Content Accessibility Guidelines), whether it
// stays inside its box, and whether the dots of its letters stay apart from their stems.
namespace textpixels
{
/** Relative luminance of an opaque colour, 0 (black) to 1 (white). */
inline double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto v = (double)channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

/** The contrast ratio of two colours, 1 (none) to 21 (black on white). */
inline double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The largest channel difference of two colours. */
inline int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue())});
}

/** A text as two pictures of the same place show it: one with the text, one without. */
struct Ink
{
    /** Pixels the text changed. */
    int pixels = 0;
    /** Where they are (empty without any). */
    juce::Rectangle<int> bounds;
    /** The text's own colour, where it covers a pixel most, and what it covers there. */
    juce::Colour colour, background;
    /** Their contrast ratio: the text's core against its background. */
    double ratio = 1.0;
};

/** The text in area: the pixels in which withText differs visibly from withoutText. */
inline Ink findInk (const juce::Image& withText, const juce::Image& withoutText, juce::Rectangle<int> area,
                    int threshold = 24)
{
    Ink ink;
    area = area.getIntersection (withText.getBounds()).getIntersection (withoutText.getBounds());
    int strongest = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = withText.getPixelAt (x, y), q = withoutText.getPixelAt (x, y);
            const auto d = distance (p, q);
            if (d <= threshold)
                continue;
            ++ink.pixels;
            ink.bounds =
                ink.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.bounds.getUnion ({x, y, 1, 1});
            if (d > strongest)
            {
                strongest = d;
                ink.colour = p;
                ink.background = q;
            }
        }
    if (ink.pixels > 0)
        ink.ratio = contrast (ink.colour, ink.background);
    return ink;
}

/** A text drawn into a picture with nothing to compare: in a box that holds the text on a
    plain ground, the ground is the commonest colour and the text's core the colour farthest
    from it (in luminance). Boxes should hold nothing else that contrasts more. */
inline Ink findInkOnGround (const juce::Image& picture, juce::Rectangle<int> box, int threshold = 24)
{
    Ink ink;
    box = box.getIntersection (picture.getBounds());
    std::vector<juce::uint32> colours;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            colours.push_back (picture.getPixelAt (x, y).withAlpha ((juce::uint8)255).getARGB());
    if (colours.empty())
        return ink;

    std::sort (colours.begin(), colours.end());
    juce::uint32 commonest = colours.front();
    size_t best = 0;
    for (size_t i = 0; i < colours.size();)
    {
        auto j = i;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        if (j - i > best)
        {
            best = j - i;
            commonest = colours[i];
        }
        i = j;
    }

    ink.background = juce::Colour (commonest);
    double farthest = -1.0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto p = picture.getPixelAt (x, y).withAlpha ((juce::uint8)255);
            if (distance (p, ink.background) <= threshold)
                continue;
            ++ink.pixels;
            ink.bounds =
                ink.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.bounds.getUnion ({x, y, 1, 1});
            const auto apart = std::abs (luminance (p) - luminance (ink.background));
            if (apart > farthest)
            {
                farthest = apart;
                ink.colour = p;
            }
        }
    if (ink.pixels > 0)
        ink.ratio = contrast (ink.colour, ink.background);
    return ink;
}

/** Whether the dots of the letters stay apart from their stems: withText shows the text,
    dotless the same text with each dotted letter replaced by its dotless form (same advance),
    withoutText the ground. For each dot (pixels where withText and dotless differ), a pixel row
    between the dot and the stem below it must be nearly clear: no pixel there covered by more
    than a quarter of the text's full strength. Returns the number of dots found, or -1 for a
    dot that touches its stem. */
inline int countSeparateDots (const juce::Image& withText, const juce::Image& dotless,
                              const juce::Image& withoutText, juce::Rectangle<int> area)
{
    area = area.getIntersection (withText.getBounds());
    const auto full = std::max (1, distance (findInk (withText, withoutText, area).colour,
                                             findInk (withText, withoutText, area).background));
    const auto strong = [full] (int d) { return d * 2 >= full; };

    // Dot pixels, grouped by the columns they occupy.
    std::vector<bool> dotColumn ((size_t)area.getWidth(), false);
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (strong (distance (withText.getPixelAt (x, y), dotless.getPixelAt (x, y))))
                dotColumn[(size_t)(x - area.getX())] = true;

    int dots = 0;
    for (int start = 0; start < area.getWidth();)
    {
        if (!dotColumn[(size_t)start])
        {
            ++start;
            continue;
        }
        auto end = start;
        while (end < area.getWidth() && dotColumn[(size_t)end])
            ++end;
        const juce::Range<int> columns (area.getX() + start, area.getX() + end);
        start = end;

        const auto rowMax = [&] (const juce::Image& a, const juce::Image& b, int y)
        {
            int m = 0;
            for (int x = columns.getStart(); x < columns.getEnd(); ++x)
                m = std::max (m, distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
            return m;
        };

        // The dot's last strong row, the stem's first strong row below it.
        int dotBottom = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (strong (rowMax (withText, dotless, y)))
                dotBottom = y;
        if (dotBottom < 0)
            continue;
        int stemTop = area.getBottom();
        for (int y = dotBottom + 1; y < area.getBottom(); ++y)
            if (strong (rowMax (dotless, withoutText, y)))
            {
                stemTop = y;
                break;
            }

        bool clearRow = false;
        for (int y = dotBottom + 1; y < stemTop && !clearRow; ++y)
            clearRow = rowMax (withText, withoutText, y) * 4 <= full;
        if (!clearRow)
            return -1;
        ++dots;
    }
    return dots;
}

/** The text with every i and j replaced by its dotless form. */
inline juce::String dotless (const juce::String& text)
{
    return text.replaceCharacter ('i', (juce::juce_wchar)0x131)
        .replaceCharacter ('j', (juce::juce_wchar)0x237);
}
} // namespace textpixels
