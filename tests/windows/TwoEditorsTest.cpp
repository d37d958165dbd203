// Two instances of the hosted VST3 in one host, both editors open: the one that is deleted
// first must leave the other one drawing.

#include "DisplayFixture.h"

#if defined(SKORVATH_VST3_BUNDLE)

namespace
{
using namespace windowtest;

class TwoEditors : public DisplayFixture
{
};
} // namespace

TEST_F (TwoEditors, DeletingOneWithItsEditorOpenLeavesTheOtherDrawing)
{
    // The base set-up can end the test early, and returning from it does not stop this body, so
    // the body has to ask.
    if (setUpEnded())
        return;

    juce::String error;
    auto first = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    ASSERT_NE (first, nullptr) << error;
    auto second = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    ASSERT_NE (second, nullptr) << error;

    auto firstWindow = std::make_unique<HostWindow> (*first);
    auto secondWindow = std::make_unique<HostWindow> (*second);
    ASSERT_NE (secondWindow->editor, nullptr);
    // Grabs read the screen rather than the window, so anything lying over the second editor would
    // be counted as its picture. The wait below therefore asks for the new position as well as for
    // the colours.
    secondWindow->setTopLeftPosition (0, 700);
    // The bounds are read through secondWindow at each call, so this still works once the pointer
    // holds the reopened window.
    const auto area = [&] { return secondWindow->getScreenBounds(); };
    ASSERT_TRUE (
        pumpUntil ([&] { return area().getY() == 700 && distinctColours (grabScreen (area())) > 64; }));

    // The host's own change of a parameter shows in the second editor.
    juce::AudioProcessorParameter* preamp = nullptr;
    for (auto* p : second->getParameters())
        if (p->getName (100) == "Preamp")
            preamp = p;
    ASSERT_NE (preamp, nullptr);
    auto before = grabScreen (area());
    // The value jumps to the far side of the range, by at least 0.4: 0.5 goes to 0.9, and 0.9 goes
    // to 0.1 the next time.
    preamp->setValueNotifyingHost (preamp->getValue() > 0.5f ? 0.1f : 0.9f);
    ASSERT_TRUE (pumpUntil ([&] { return differingPixels (grabScreen (area()), before) > 50; }))
        << "drawn while both are open";

    // The window was built on a reference to the instance, so it has to go first.
    firstWindow.reset();
    first.reset();

    // A new reference picture is needed, since the value now moves back and could end up looking
    // like the first one.
    before = grabScreen (area());
    preamp->setValueNotifyingHost (preamp->getValue() > 0.5f ? 0.1f : 0.9f);
    EXPECT_TRUE (pumpUntil ([&] { return differingPixels (grabScreen (area()), before) > 50; }))
        << "the second editor still draws after the first instance was deleted";
    saveSnapshot (grabScreen (area()), "two-editors-after-delete");

    // Without this reset the new window would be built while the old one still exists, because the
    // assignment deletes the old one last.
    secondWindow.reset();
    secondWindow = std::make_unique<HostWindow> (*second);
    secondWindow->setTopLeftPosition (0, 700);
    EXPECT_TRUE (pumpUntil ([&] { return distinctColours (grabScreen (area())) > 64; }))
        << "reopened, it draws";
}

#endif
