/*
 * Checks how ScaledGUI finds the scale factor for a component and applies it as a transform, to
 * plain children, to pop-ups and to the invisible target used for menus. The factor belongs to an
 * editor and is looked up through the parents of a component, or of another component given as
 * context. Bounds are therefore held in unscaled units and multiplied by the transform when drawn.
 * The tests compare both sides: the integer bounds a component stores and the area it covers in
 * its parent.
 */
#include "DialogTestSupport.h"

using namespace dialogtest;

namespace
{
// The square root of the determinant gives the scale whatever the translation: for 1.5 on both
// axes it is sqrt (2.25) = 1.5.
float scaleOf (const juce::Component& c)
{
    const auto t = c.getTransform();
    return std::sqrt (std::abs (t.mat00 * t.mat11 - t.mat01 * t.mat10));
}
} // namespace

TEST (ScaledGUI, FactorIsOneUntilSetAndRefusesNonsense)
{
    TestEditor editor;
    juce::Component child;
    editor.addAndMakeVisible (child);

    EXPECT_EQ (editor.getScaleFactor(), 1.0f);
    ScaledGUI::applyScale (child);
    EXPECT_TRUE (child.getTransform().isIdentity());

    for (const auto bad : {0.0f, -1.5f, std::numeric_limits<float>::infinity(), std::nanf ("")})
    {
        // Setting 2 first shows that a refused value resets the factor to 1 and does not leave the
        // previous one in place.
        editor.setScaleFactor (2.0f);
        editor.setScaleFactor (bad);
        EXPECT_EQ (editor.getScaleFactor(), 1.0f) << bad;
    }
}

TEST (ScaledGUI, ScaledBoundsAndWidthsTable)
{
    struct Case
    {
        float factor;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expectedBounds;
        int width;
        int expectedScaledWidth;
    };

    // Bounds are divided by the factor and rounded outwards. In the first row the left edge 10 /
    // 1.5 = 6.67 becomes 6 and the right edge 110 / 1.5 = 73.3 becomes 74, so the width is 68.
    // Widths are multiplied and rounded to nearest: 101 * 1.5 = 151.5 gives 152.
    const Case cases[] = {
        {1.5f, {10, 10, 100, 50}, {6, 6, 68, 34}, 101, 152},
        {1.0f, {10, 10, 100, 50}, {10, 10, 100, 50}, 101, 101},
        {1.25f, {0, 0, 100, 40}, {0, 0, 80, 32}, 100, 125},
        {2.0f, {3, 5, 7, 9}, {1, 2, 4, 5}, 33, 66},
        {0.5f, {8, 8, 80, 40}, {16, 16, 160, 80}, 11, 6},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        TestEditor editor;
        editor.setScaleFactor (c.factor);
        juce::Component child;
        editor.addAndMakeVisible (child);

        ScaledGUI::setScaledBounds (child, c.area);
        EXPECT_EQ (child.getBounds(), c.expectedBounds);
        EXPECT_FLOAT_EQ (scaleOf (child), c.factor);
        // With factor 1.5 the stored 6 to 74 is drawn from 9 to 111 and so covers 10 to 110.
        // Rounding to nearest could leave a strip uncovered.
        EXPECT_TRUE (child.getBoundsInParent().contains (c.area)) << "it must cover the area it was given";

        child.setSize (c.width, 10);
        EXPECT_EQ (ScaledGUI::getScaledWidth (child), c.expectedScaledWidth);
    }
}

TEST (ScaledGUI, TheFactorComesFromTheNearestEditor)
{
    TestEditor editor;
    editor.setScaleFactor (1.5f);
    juce::Component panel, widget, outside;
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (widget);

    EXPECT_EQ (ScaledGUI::find (&widget), &editor);
    EXPECT_EQ (ScaledGUI::find (&outside), nullptr);
    EXPECT_EQ (ScaledGUI::find (nullptr), nullptr);
    EXPECT_EQ (ScaledGUI::getScaleFactorFor (&widget), 1.5f);
    EXPECT_EQ (ScaledGUI::getScaleFactorFor (&outside), 1.0f);

    // A component not yet inside the editor takes the factor of the one it is shown from.
    Front popup (100, 40);
    ScaledGUI::applyScale (popup, &widget);
    EXPECT_FLOAT_EQ (scaleOf (popup), 1.5f);
    // Without a context the pop-up has only its own parents to ask. It has none, so the factor
    // falls back to 1.
    ScaledGUI::applyScale (popup);
    EXPECT_FLOAT_EQ (scaleOf (popup), 1.0f);

    // A later change leaves earlier transforms alone until they are scaled again.
    ScaledGUI::applyScale (popup, &widget);
    editor.setScaleFactor (2.0f);
    EXPECT_FLOAT_EQ (scaleOf (popup), 1.5f);
}

TEST (ScaledGUI, TwoEditorsPlaceTheirPopupsByTheirOwnFactors)
{
    // The pop-up starts at the widget's bottom left corner, (100, 50 + 20), under either factor;
    // only its size grows, from 100 x 40 to 125 x 50 at 1.25.
    struct Case
    {
        float factor;
        juce::Rectangle<int> expectedInEditor;
    };

    // Each editor 400 x 300 with a widget at (100, 50, 60, 20); a 100 x 40 pop-up below it.
    const Case cases[] = {{1.0f, {100, 70, 100, 40}}, {1.25f, {100, 70, 125, 50}}};

    TestEditor first (400, 300), second (400, 300);
    first.setScaleFactor (cases[0].factor);
    second.setScaleFactor (cases[1].factor);
    TestEditor* editors[] = {&first, &second};

    juce::Component widgets[2];
    Front popups[] = {{100, 40}, {100, 40}};

    for (int i = 0; i < 2; ++i)
    {
        widgets[i].setBounds (100, 50, 60, 20);
        editors[i]->addAndMakeVisible (widgets[i]);
        ScaledGUI::applyScale (popups[i], &widgets[i]);
        FrontWindow::showRelativeTo (widgets[i], popups[i], &widgets[i], juce::Justification::topLeft,
                                     juce::Justification::bottomLeft, {}, FrontWindow::popup);
    }

    // Both pop-ups are showing before either is checked, so a factor shared between the editors
    // would give at least one wrong result.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (cases[i].factor);
        EXPECT_EQ (popups[i].getParentComponent(), editors[i]);
        EXPECT_EQ (popups[i].getBoundsInParent(), cases[i].expectedInEditor);
        // The stored position is unscaled: at 1.25 it is (80, 56), which the transform brings back
        // to (100, 70).
        EXPECT_EQ (popups[i].getPosition(), (juce::Point<float> (100.0f, 70.0f) / cases[i].factor).toInt());
    }
}

TEST (ScaledGUI, PopupMenuTargetSitsOverTheTargetAndLetsClicksThrough)
{
    TestEditor editor (400, 300);
    editor.setScaleFactor (1.5f);
    juce::Component panel;
    panel.setBounds (30, 30, 300, 200);
    editor.addAndMakeVisible (panel);
    ClickTarget widget;
    widget.setBounds (15, 30, 60, 30);
    panel.addAndMakeVisible (widget);

    auto menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&widget);
    ASSERT_EQ (menuTarget->getParentComponent(), &editor);
    EXPECT_TRUE (menuTarget->isVisible());
    // It is the last child and so in front of the panel. The click further down still has to reach
    // the widget beneath it.
    EXPECT_EQ (editor.getIndexOfChildComponent (menuTarget.get()), editor.getNumChildComponents() - 1);
    // The widget covers (45, 60, 60, 30) of the editor: 1 / 1.5 of it, rounded outwards.
    EXPECT_EQ (menuTarget->getBounds(), juce::Rectangle<int> (30, 40, 40, 20));
    EXPECT_FLOAT_EQ (scaleOf (*menuTarget), 1.5f);

    editor.attachPeer();
    Input input (editor);
    input.click (widget);
    EXPECT_EQ (widget.presses, 1) << "the menu target swallowed the click";

    menuTarget.reset();
    // Deleting the target takes it out of the editor; only the panel is left.
    EXPECT_EQ (editor.getNumChildComponents(), 1);

    // Without an editor above the target, or without a target, it stays alone.
    juce::Component loose;
    juce::Component looseChild;
    loose.addAndMakeVisible (looseChild);
    ScaledGUI::PopupMenuTargetComponent withoutEditor (&looseChild);
    ScaledGUI::PopupMenuTargetComponent withoutTarget (nullptr);
    EXPECT_EQ (withoutEditor.getParentComponent(), nullptr);
    EXPECT_EQ (withoutTarget.getParentComponent(), nullptr);

    // The editor itself as the target is not its own ancestor.
    ScaledGUI::PopupMenuTargetComponent onEditor (&editor);
    EXPECT_EQ (onEditor.getParentComponent(), nullptr);
}
