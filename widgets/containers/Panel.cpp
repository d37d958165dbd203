/*
 * Builds a frame's widgets from its element and owns them. The constructor settles the size first,
 * from the background image or else from the element, and then creates the controls in element
 * order. Each control is held in the ownership list and is also a JUCE child; addListeners walks
 * the children, while getControl and the destructor use the list.
 */
#include "widgets/containers/Panel.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/controls/ParameterController.h"

Panel::Panel (const juce::ValueTree& node, Skin& skin)
    : FrameComponent (node)
{
    setTopLeftPosition (SkinElements::getCoordinate (node, "x"), SkinElements::getCoordinate (node, "y"));
    setBackgroundImage (skin.getImage (node.getProperty ("background").toString()));

    if (!background.isValid())
        setSize (SkinElements::getExtent (node, "w"), SkinElements::getExtent (node, "h"));

    // One missing side replaces both: w = 500 with h = 0 gives 200 by 200, not 500 by 200.
    if (getWidth() <= 0 || getHeight() <= 0)
        setSize (200, 200);

    for (const auto& child : node.getChildWithName ("controls"))
        addControl (skin.createComponent (child));
}

Panel::~Panel()
{
    // Widgets go first, while the panel is still a whole component.
    for (auto i = controls.size(); i > 0; --i)
        controls[i - 1].reset();
}

bool Panel::setBackgroundImage (const juce::Image& image)
{
    // JUCE images are equal when they share the same pixel data, so setting the held image again
    // does not resize the panel.
    if (image == background)
        return background.isValid();

    background = image;

    if (background.isValid())
    {
        // Bounded like every skin size: an image larger than that is drawn cut.
        setSize (juce::jmin (background.getWidth(), SkinElements::maxExtent),
                 juce::jmin (background.getHeight(), SkinElements::maxExtent));
        setBackgroundVisible (false);
    }
    else
    {
        setBackgroundVisible (true);
    }

    return background.isValid();
}

void Panel::addControl (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    // Taken before the move, which leaves component empty.
    auto* raw = component.get();
    controls.push_back (std::move (component));
    addAndMakeVisible (raw);
}

// A pointer that is not in the list is left alone, so a child added here is one the panel owns.
void Panel::addControl (juce::Component* ownedComponent)
{
    if (ownedComponent == nullptr)
        return;

    for (const auto& c : controls)
        if (c.get() == ownedComponent)
        {
            // A current child is not moved by adding it again.
            addAndMakeVisible (ownedComponent);
            ownedComponent->toFront (false);
            return;
        }
}

juce::Component* Panel::getControl (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, controls.size()) ? controls[(size_t)index].get() : nullptr;
}

void Panel::addListeners (GUIController::Listener* listener)
{
    auto* parameterListener = dynamic_cast<ParameterController::Listener*> (listener);

    for (auto* child : getChildren())
    {
        if (auto* panel = dynamic_cast<Panel*> (child))
        {
            panel->addListeners (listener);
            continue;
        }

        // A decorated widget sits inside its container.
        if (auto* container = dynamic_cast<ContainedComponent::Container*> (child))
            child = container->getWrappedComponent();

        // A container without a widget leaves child null here, and both casts then give null too.
        // A widget of both kinds is registered twice, once per interface.
        if (auto* controller = dynamic_cast<GUIController*> (child))
            controller->addListener (listener);

        if (auto* controller = dynamic_cast<ParameterController*> (child); controller != nullptr)
            controller->addListener (parameterListener);
    }
}

void Panel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());

    FrameComponent::paint (g);
}
