/*
 * Turns embedded SVG text into icons that widgets can own and recolour. The cache parses an icon
 * when it is first asked for and simplifies its strokes once; create() then hands out independent
 * copies, in black or with the black replaced. A widget that keeps its copy passes it to
 * recolour() with the colour it now carries.
 */
#include "browser/BrowserIcons.h"

#include "lookandfeel/DefaultLookAndFeel.h"

#include "SkorvathBinaryData.h"

namespace BrowserIcons
{
namespace
{
struct Svg
{
    const char* data;
    int size;
};

Svg svgFor (Id id)
{
    switch (id)
    {
    case caretDown:
        return {SkorvathBinaryData::caret_down_svg, SkorvathBinaryData::caret_down_svgSize};
    case caretRight:
        return {SkorvathBinaryData::caret_right_svg, SkorvathBinaryData::caret_right_svgSize};
    case xMark:
        return {SkorvathBinaryData::close_svg, SkorvathBinaryData::close_svgSize};
    case switchOn:
        return {SkorvathBinaryData::switch_on_svg, SkorvathBinaryData::switch_on_svgSize};
    case switchOff:
        return {SkorvathBinaryData::switch_off_svg, SkorvathBinaryData::switch_off_svgSize};
    case changed:
        return {SkorvathBinaryData::asterisk_svg, SkorvathBinaryData::asterisk_svgSize};
    case locked:
        return {SkorvathBinaryData::locked_svg, SkorvathBinaryData::locked_svgSize};
    case factoryGroup:
        return {SkorvathBinaryData::factory_svg, SkorvathBinaryData::factory_svgSize};
    case userGroup:
        return {SkorvathBinaryData::user_svg, SkorvathBinaryData::user_svgSize};
    case trashCan:
        return {SkorvathBinaryData::delete_svg, SkorvathBinaryData::delete_svgSize};
    case pencil:
        return {SkorvathBinaryData::edit_svg, SkorvathBinaryData::edit_svgSize};
    case checkMark:
        return {SkorvathBinaryData::check_svg, SkorvathBinaryData::check_svgSize};
    case pin:
        return {SkorvathBinaryData::pin_svg, SkorvathBinaryData::pin_svgSize};
    case heart:
        return {SkorvathBinaryData::heart_svg, SkorvathBinaryData::heart_svgSize};
    }

    // Only a value outside the enum gets here, and Cache::get turns those away beforehand.
    return {nullptr, 0};
}

// A path drawn only by its stroke becomes its stroked outline, filled: it looks the same, and
// the copies made of it no longer stroke the path again each.
void fillStrokes (juce::Drawable& drawable)
{
    // A parsed SVG is a tree, so the paths may sit several levels down.
    for (auto* child : drawable.getChildren())
        if (auto* inner = dynamic_cast<juce::Drawable*> (child))
            fillStrokes (*inner);

    auto* shape = dynamic_cast<juce::DrawablePath*> (&drawable);

    // A visible fill would be lost, since a path has a single fill, and a dashed line would come
    // out solid; both are left as they are.
    if (shape == nullptr || !shape->getFill().isInvisible() || shape->getStrokeFill().isInvisible() ||
        shape->getStrokeType().getStrokeThickness() <= 0.0f || !shape->getDashLengths().isEmpty())
        return;

    juce::Path outline;
    shape->getStrokeType().createStrokedPath (outline, shape->getPath(), {}, 4.0f);
    const auto colour = shape->getStrokeFill();
    shape->setStrokeThickness (0.0f);
    shape->setFill (colour);
    shape->setPath (outline);
}
} // namespace

Cache::Cache() = default;
Cache::~Cache() = default;

const juce::Drawable* Cache::get (Id id)
{
    if (!juce::isPositiveAndBelow ((int)id, (int)numIcons))
        return nullptr;

    // The flag is separate from the pointer so that an icon that failed to parse is not tried
    // again at each request.
    if (!tried[id])
    {
        const auto svg = svgFor (id);
        parsed[id] = DefaultLookAndFeel::createDrawableFromSvg (svg.data, (size_t)svg.size);
        tried[id] = true;

        if (parsed[id] != nullptr)
            fillStrokes (*parsed[id]);
    }

    return parsed[id].get();
}

std::unique_ptr<juce::Drawable> create (Id id)
{
    // If nobody else holds the cache, it is made here and destroyed on return; the copy does not
    // depend on it.
    const juce::SharedResourcePointer<Cache> cache;
    const auto* drawing = cache->get (id);
    return drawing != nullptr ? drawing->createCopy() : nullptr;
}

std::unique_ptr<juce::Drawable> create (Id id, juce::Colour colour)
{
    auto drawable = create (id);

    // replaceColour changes exact matches only, so this must be the opaque black of the drawings.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colour (0xff000000), colour);

    return drawable;
}

// carried must start as the colour the drawing really has. Created black and recoloured to white,
// it holds white, which is what the next call looks for; with a wrong value nothing matches, yet
// carried still moves on.
void recolour (juce::Drawable* drawable, juce::Colour& carried, juce::Colour wanted)
{
    if (drawable == nullptr || carried == wanted)
        return;

    drawable->replaceColour (carried, wanted);
    carried = wanted;
}
} // namespace BrowserIcons
