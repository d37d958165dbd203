#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

#include "content/FilterDesign.h"
#include "dialogs/DialogTestSupport.h"

namespace browsertest
{
// The PNGs of these tests go below the build folder (the current folder outside CTest).
inline juce::File snapshotFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    const auto root = base.isNotEmpty() ? juce::File (base) : juce::File::getCurrentWorkingDirectory();
    auto folder = root.getChildFile ("snapshots").getChildFile ("browser");
    folder.createDirectory();
    return folder;
}

inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

// A design from a compact text: groups separated by ";", each "name:tag|tag" with an optional
// "!" before the name for mode All. "Genre:Rock|Pop;!Mood:Dark;:Bright" has an unnamed group.
inline FilterDesign designOf (const juce::String& text)
{
    FilterDesign design;

    for (const auto& part : juce::StringArray::fromTokens (text, ";", {}))
    {
        auto name = part.upToFirstOccurrenceOf (":", false, false);
        const auto all = name.startsWith ("!");
        if (all)
            name = name.substring (1);

        const auto tagText = part.fromFirstOccurrenceOf (":", false, false);
        const auto tags =
            tagText.isEmpty() ? juce::StringArray() : juce::StringArray::fromTokens (tagText, "|", {});
        design.groups.add (TagGroup (name, tags, all ? TagGroup::all : TagGroup::any));
    }

    return design;
}

// The same compact text of a design, for comparing designs in one readable line.
inline juce::String textOf (const FilterDesign& design)
{
    juce::StringArray parts;

    for (const auto& group : design.groups)
        parts.add ((group.mode == TagGroup::all ? "!" : "") + group.name + ":" +
                   group.tags.joinIntoString ("|"));

    return parts.joinIntoString (";");
}

// Mouse presses with any buttons, through the editor's peer.
class Mouse
{
public:
    explicit Mouse (juce::Component& top)
        : editor (top)
    {
    }

    void click (juce::Component& component,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        clickAt (editor.getLocalPoint (&component, component.getLocalBounds().getCentre()), buttons);
    }

    void clickAt (juce::Point<int> position,
                  juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        send (position, {});
        send (position, buttons);
        send (position, {});
        // Far apart in time, so no two clicks count as a double click.
        time += 1000;
    }

    void moveOnto (juce::Component& component)
    {
        send (editor.getLocalPoint (&component, component.getLocalBounds().getCentre()), {});
    }

    void moveAway() { send ({editor.getWidth() - 1, editor.getHeight() - 1}, {}); }

    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr) << "the editor needs a peer";
        time += 10;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Every solid colour a drawing fills or strokes with.
inline std::set<juce::uint32> coloursIn (const juce::Drawable* drawable)
{
    std::set<juce::uint32> colours;

    if (drawable == nullptr)
        return colours;

    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (drawable))
    {
        if (shape->getFill().isColour() && !shape->getFill().colour.isTransparent())
            colours.insert (shape->getFill().colour.getARGB());
        if (shape->getStrokeFill().isColour() && !shape->getStrokeFill().colour.isTransparent() &&
            shape->getStrokeType().getStrokeThickness() > 0.0f)
            colours.insert (shape->getStrokeFill().colour.getARGB());
    }

    for (auto* child : drawable->getChildren())
        if (auto* d = dynamic_cast<const juce::Drawable*> (child))
            for (auto c : coloursIn (d))
                colours.insert (c);

    return colours;
}

inline std::set<juce::uint32> onlyColour (juce::Colour colour)
{
    return {colour.getARGB()};
}
} // namespace browsertest
