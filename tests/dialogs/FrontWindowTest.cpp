/*
 * Drives a stack of front components over an owner: fronts are shown as pop-ups or modal entries,
 * then closed by call, click, replacement, hiding or deletion. After each step the tests read back
 * three things that must agree: the entry list, the child order in the owner, and the callbacks a
 * caller recorded as pairs of closed front and cause. One cover component is shared by the modal
 * entries and sits directly below the topmost of them. Closing runs from the top down, so pop-ups
 * above a modal entry go before it. The cause is the clicked component, or null when no click led
 * to the closing.
 */
#include "DialogTestSupport.h"

using namespace dialogtest;

namespace
{
constexpr int centred = juce::Justification::centred;
constexpr int topLeft = juce::Justification::topLeft;
constexpr int bottomLeft = juce::Justification::bottomLeft;
constexpr int topRight = juce::Justification::topRight;
constexpr int bottomRight = juce::Justification::bottomRight;

// An editor with a widget to place pop-ups against and a caller that records its callbacks.
struct StackFixture : ::testing::Test
{
    StackFixture()
    {
        // These bounds feed the expected numbers in the placement table, so moving the target
        // means working out the rows again.
        target.setBounds (50, 40, 100, 20);
        editor.addAndMakeVisible (target);
        caller.setBounds (300, 300, 20, 20);
        editor.addAndMakeVisible (caller);
    }

    TestEditor editor{400, 300};
    // Entry queries go through this reference because juce::Component has a contains of its own,
    // which takes a point.
    FrontWindow& stack = editor;
    // Declared after the editor, so both children are destroyed, and leave their parent, while the
    // editor still exists.
    juce::Component target;
    RecordingCaller caller;
};
} // namespace

TEST_F (StackFixture, PlacementTable)
{
    // The two expected values use different units: expectedInOwner is in the owner's coordinates
    // after scaling, while expectedPosition is the untransformed position stored in the front.
    // They share their top left corner only at scale 1.
    struct Case
    {
        const char* name;
        int width, height;
        bool relativeToTarget;
        int anchor, targetFlags;
        juce::Point<int> offset;
        float scale;
        juce::Rectangle<int> expectedInOwner;
        juce::Point<int> expectedPosition;
    };

    // Target (50, 40, 100, 20) in a 400 x 300 owner.
    const Case cases[] = {
        {"centred over the owner", 80, 30, false, centred, centred, {}, 1.0f, {160, 135, 80, 30}, {160, 135}},
        {"below the target", 80, 30, true, topLeft, bottomLeft, {}, 1.0f, {50, 60, 80, 30}, {50, 60}},
        {"right edges meet", 80, 30, true, topRight, bottomRight, {}, 1.0f, {70, 60, 80, 30}, {70, 60}},
        {"centred on the target", 80, 30, true, centred, centred, {}, 1.0f, {60, 35, 80, 30}, {60, 35}},
        {"offset is added", 80, 30, true, topLeft, bottomLeft, {5, -3}, 1.0f, {55, 57, 80, 30}, {55, 57}},
        {"above the target, kept inside",
         80,
         60,
         true,
         bottomLeft,
         topLeft,
         {},
         1.0f,
         {50, 0, 80, 60},
         {50, 0}},
        {"beside the target", 120, 30, true, topLeft, topRight, {}, 1.0f, {150, 40, 120, 30}, {150, 40}},
        {"pushed in from the right edge",
         120,
         30,
         false,
         topLeft,
         topRight,
         {},
         1.0f,
         {280, 0, 120, 30},
         {280, 0}},
        {"pushed in from the bottom",
         80,
         30,
         false,
         topLeft,
         bottomLeft,
         {},
         1.0f,
         {0, 270, 80, 30},
         {0, 270}},
        {"larger than the owner", 500, 400, false, centred, centred, {}, 1.0f, {0, 0, 500, 400}, {0, 0}},
        {"scaled by 1.5", 100, 20, true, topLeft, bottomLeft, {}, 1.5f, {50, 60, 150, 30}, {33, 40}},
        {"scaled and constrained", 100, 20, false, topLeft, topRight, {}, 1.5f, {250, 0, 150, 30}, {166, 0}},
    };

    // All rows share one editor and caller, so each pass has to close its front before the next
    // one starts. For the row where the right edges meet, the target's bottom right is (150, 60),
    // and a front 80 wide ends there when x is 150 - 80 = 70. Above the target, y would be 40 - 60
    // = -20 and is raised to 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Front front (c.width, c.height);
        // The transform must be set before the show, because placement works with the scaled size.
        // A front of 100 x 20 at 1.5 covers 150 x 30, so its rightmost x in a 400 wide owner is
        // 400 - 150 = 250.
        if (c.scale != 1.0f)
            front.setTransform (juce::AffineTransform::scale (c.scale));

        // Without a target the flags refer to the owner's own area, so topRight as target flag
        // means the point (400, 0).
        editor.show (&caller, &front, c.relativeToTarget ? &target : nullptr, c.anchor, c.targetFlags,
                     c.offset, FrontWindow::modal);

        // The stored position is the place in the owner divided by the scale and cut to whole
        // numbers: 50 / 1.5 gives 33, and 250 / 1.5 gives 166.
        EXPECT_EQ (front.getPosition(), c.expectedPosition);
        // Scaling the cut value back does not return the exact place: 33 * 1.5 is 49.5, which
        // becomes 49 and not 50. That is why the full rectangle is compared at scale 1 only.
        EXPECT_EQ (front.getBoundsInParent().getPosition(), (c.expectedPosition.toFloat() * c.scale).toInt());
        EXPECT_EQ (front.getParentComponent(), &editor);
        EXPECT_TRUE (front.isVisible());
        if (c.scale == 1.0f)
        {
            EXPECT_EQ (front.getBoundsInParent(), c.expectedInOwner);
        }

        EXPECT_TRUE (editor.close (front));
        EXPECT_EQ (front.getParentComponent(), nullptr);
    }
}

TEST_F (StackFixture, StaticFormsNeedAStackAndAFront)
{
    Front front (50, 20);
    juce::Component stray;

    // The stray component has no parent that carries a stack, so there is nothing to show in. The
    // calls report this by returning false and leave the front without a parent.
    EXPECT_FALSE (FrontWindow::showCentredIn (stray, front, FrontWindow::modal));
    EXPECT_FALSE (
        FrontWindow::showRelativeTo (stray, front, nullptr, topLeft, topLeft, {}, FrontWindow::popup));
    EXPECT_FALSE (FrontWindow::closeIn (stray, front));
    EXPECT_EQ (front.getParentComponent(), nullptr);

    // A null front is ignored and adds no entry.
    editor.show (&caller, nullptr, nullptr, centred, centred, {}, FrontWindow::modal);
    EXPECT_EQ (editor.getNumEntries(), 0);

    EXPECT_FALSE (editor.close (front));
    EXPECT_EQ (FrontWindow::find (&stray), nullptr);
    // The lookup starts at the component itself and also accepts one inside the editor, so a child
    // and the editor give the same stack.
    EXPECT_EQ (FrontWindow::find (&target), &editor);
    EXPECT_EQ (FrontWindow::find (&editor), &editor);

    // Shown from inside the editor, the static forms find its stack.
    EXPECT_TRUE (FrontWindow::showCentredIn (target, front, FrontWindow::modal));
    EXPECT_TRUE (stack.contains (&front));
    EXPECT_TRUE (FrontWindow::closeIn (target, front));
    EXPECT_FALSE (stack.contains (&front));
    // The front is no longer an entry, so closing it a second time returns false.
    EXPECT_FALSE (FrontWindow::closeIn (target, front));
}

TEST_F (StackFixture, SecondPopupClosesTheFirst)
{
    Front first (50, 20, "first"), second (50, 20, "second");

    // The first argument has two roles: the stack is looked up from it, and it receives the
    // callback when the front closes.
    FrontWindow::showRelativeTo (caller, first, &target, topLeft, bottomLeft, {}, FrontWindow::popup);
    FrontWindow::showRelativeTo (caller, second, &target, topLeft, bottomLeft, {}, FrontWindow::popup);

    ASSERT_EQ (caller.closed_.size(), 1u);
    EXPECT_EQ (caller.closed_[0].first, &first);
    // The cause is null because the second pop-up pushed the first one out and no click was
    // involved.
    EXPECT_EQ (caller.closed_[0].second, nullptr);
    EXPECT_FALSE (first.isVisible());
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (editor.getNumEntries(), 1);
    EXPECT_EQ (editor.getEntryComponent (0), &second);
}

TEST_F (StackFixture, ShowingAgainMovesWithoutANewEntry)
{
    Front front (50, 20);

    editor.show (&caller, &front, &target, topLeft, bottomLeft, {}, FrontWindow::popup);
    // The same front in the same mode keeps its entry and is only placed again: the target's
    // corner (50, 40) plus the offset (10, 10) gives (60, 50). Nothing has closed, so the caller
    // must hear nothing.
    editor.show (&caller, &front, &target, topLeft, topLeft, {10, 10}, FrontWindow::popup);

    EXPECT_EQ (editor.getNumEntries(), 1);
    EXPECT_EQ (front.getPosition(), juce::Point<int> (60, 50));
    EXPECT_TRUE (caller.closed_.empty());

    // Another mode replaces the entry instead of doubling it.
    editor.show (&caller, &front, nullptr, centred, centred, {}, FrontWindow::modal);
    EXPECT_EQ (editor.getNumEntries(), 1);
    EXPECT_EQ (editor.getEntryMode (0), (int)FrontWindow::modal);
    EXPECT_TRUE (editor.getCover().isVisible());
    EXPECT_TRUE (caller.closed_.empty());
}

TEST_F (StackFixture, ClicksOutsideClosePopupsWithTheClickedComponentAsCause)
{
    editor.attachPeer();
    Input input (editor);

    ClickTarget elsewhere;
    elsewhere.setBounds (200, 150, 40, 40);
    editor.addAndMakeVisible (elsewhere);

    // A widget that opens a pop-up from its own mouse press.
    struct Opener : ClickTarget
    {
        // The press lands on the opener, which lies outside the pop-up it has just shown. The
        // stack must not treat this same press as a click outside, or the pop-up would vanish at
        // once.
        void mouseDown (const juce::MouseEvent& e) override
        {
            // The base class counts the press, which the test checks later.
            ClickTarget::mouseDown (e);
            FrontWindow::showRelativeTo (*caller, *popup, this, topLeft, bottomLeft, {}, FrontWindow::popup);
        }
        RecordingCaller* caller = nullptr;
        Front* popup = nullptr;
    };

    Front popup (80, 40, "popup");
    Opener opener;
    // Both pointers are used without a check in mouseDown, so they must be set before the first
    // click.
    opener.caller = &caller;
    opener.popup = &popup;
    opener.setBounds (10, 200, 60, 20);
    editor.addAndMakeVisible (opener);

    input.click (opener);
    // Lets anything the click has posted run first, so that a late closing would show up in the
    // checks below.
    runMessageLoop();
    EXPECT_EQ (opener.presses, 1);
    EXPECT_TRUE (stack.contains (&popup)) << "the opening click closed its own pop-up";
    EXPECT_TRUE (popup.isVisible());

    // Inside the pop-up and inside its child: nothing closes.
    input.click (popup);
    // The child is clicked as well because a press on it arrives with the child, not the pop-up,
    // as the clicked component.
    input.click (popup.inner);
    EXPECT_TRUE (stack.contains (&popup));

    input.click (elsewhere);
    EXPECT_FALSE (stack.contains (&popup));
    ASSERT_EQ (caller.closed_.size(), 1u);
    EXPECT_EQ (caller.closed_[0].first, &popup);
    EXPECT_EQ (caller.closed_[0].second, &elsewhere);
    EXPECT_EQ (elsewhere.presses, 1) << "the closing click still reaches what was clicked";
}

TEST_F (StackFixture, PopupOverAModalEntryClosesAloneAndTheCoverStays)
{
    editor.attachPeer();
    Input input (editor);

    ClickTarget beneath;
    beneath.setBounds (0, 0, 30, 30);
    editor.addAndMakeVisible (beneath);

    Front dialog (200, 100, "dialog"), popup (60, 20, "popup");
    FrontWindow::showCentredIn (caller, dialog, FrontWindow::modal);
    ASSERT_EQ (editor.getCover().getParentComponent(), &editor);
    // The cover must be directly below the dialog: any lower and widgets between the two would
    // still take clicks, any higher and it would block the dialog.
    EXPECT_EQ (indexOfChild (editor, editor.getCover()) + 1, indexOfChild (editor, dialog));
    EXPECT_EQ (editor.getCover().getBounds(), editor.getLocalBounds());

    FrontWindow::showRelativeTo (caller, popup, &dialog, topLeft, topLeft, {}, FrontWindow::popup);
    runMessageLoop();
    // A new pop-up replaces another pop-up but leaves modal entries alone.
    EXPECT_TRUE (stack.contains (&dialog));
    EXPECT_GT (indexOfChild (editor, popup), indexOfChild (editor, dialog));

    // A click on the cover, outside both: only the pop-up closes, with the cover as cause.
    input.click ({5, 5});

    EXPECT_EQ (beneath.presses, 0) << "the cover takes the clicks meant for the widgets below";
    EXPECT_FALSE (stack.contains (&popup));
    EXPECT_TRUE (stack.contains (&dialog));
    EXPECT_TRUE (editor.getCover().isVisible());
    ASSERT_EQ (caller.closed_.size(), 1u);
    EXPECT_EQ (caller.closed_[0].second, &editor.getCover());

    // Modal entries stay on further clicks.
    input.click ({5, 5});
    EXPECT_TRUE (stack.contains (&dialog));
}

TEST_F (StackFixture, ClosingTheUpperOfTwoModalEntriesKeepsTheCoverBelowTheLower)
{
    Front browser (300, 200, "browser"), alert (150, 80, "alert");

    FrontWindow::showCentredIn (caller, browser, FrontWindow::modal);
    // A second modal entry goes on top of the first without closing it, and the one cover moves up
    // from below the browser to below the alert.
    FrontWindow::showCentredIn (caller, alert, FrontWindow::modal);
    auto& cover = editor.getCover();
    EXPECT_EQ (indexOfChild (editor, cover) + 1, indexOfChild (editor, alert));

    // The cover may leave the owner only with the last modal entry. Here it has to move back down
    // below the browser.
    EXPECT_TRUE (editor.close (alert));
    ASSERT_EQ (cover.getParentComponent(), &editor) << "the browser lost its modal cover";
    EXPECT_TRUE (cover.isVisible());
    EXPECT_EQ (indexOfChild (editor, cover) + 1, indexOfChild (editor, browser));

    EXPECT_TRUE (editor.close (browser));
    EXPECT_EQ (cover.getParentComponent(), nullptr);
    ASSERT_EQ (caller.closed_.size(), 2u);
    EXPECT_EQ (caller.closed_[0].first, &alert);
    EXPECT_EQ (caller.closed_[1].first, &browser);
}

TEST_F (StackFixture, ClosingAModalEntryClosesThePopupsAboveItFirst)
{
    Front dialog (200, 100, "dialog"), popup (60, 20, "popup");
    FrontWindow::showCentredIn (caller, dialog, FrontWindow::modal);
    FrontWindow::showRelativeTo (caller, popup, &dialog, topLeft, topLeft, {}, FrontWindow::popup);

    EXPECT_TRUE (editor.close (dialog));
    EXPECT_EQ (editor.getNumEntries(), 0);
    // The order matters to callers: the pop-up is reported before the dialog it was placed on.
    ASSERT_EQ (caller.closed_.size(), 2u);
    EXPECT_EQ (caller.closed_[0].first, &popup);
    EXPECT_EQ (caller.closed_[1].first, &dialog);
}

TEST_F (StackFixture, FrontsHiddenOrDeletedBySomeoneElse)
{
    Front dialog (200, 100, "dialog");
    auto popup = std::make_unique<Front> (60, 20, "popup");

    FrontWindow::showCentredIn (caller, dialog, FrontWindow::modal);
    // Hidden directly and not through the stack, which must notice it, drop the entry, take the
    // cover away and still tell the caller, with no cause.
    dialog.setVisible (false);
    EXPECT_FALSE (stack.contains (&dialog));
    EXPECT_EQ (editor.getCover().getParentComponent(), nullptr);
    ASSERT_EQ (caller.closed_.size(), 1u);
    EXPECT_EQ (caller.closed_[0].second, nullptr);

    // A deleted modal entry: the pop-ups above it close, the deleted one gets no callback.
    auto doomed = std::make_unique<Front> (100, 50, "doomed");
    FrontWindow::showCentredIn (caller, *doomed, FrontWindow::modal);
    FrontWindow::showRelativeTo (caller, *popup, nullptr, topLeft, topLeft, {}, FrontWindow::popup);
    caller.closed_.clear();

    // Reporting the deleted front would hand the caller a pointer to a component in the middle of
    // its destruction, so the one callback expected here is for the pop-up above it.
    doomed.reset();
    EXPECT_EQ (editor.getNumEntries(), 0);
    EXPECT_EQ (editor.getCover().getParentComponent(), nullptr);
    ASSERT_EQ (caller.closed_.size(), 1u);
    EXPECT_EQ (caller.closed_[0].first, popup.get());

    // A deleted pop-up over a modal entry.
    FrontWindow::showCentredIn (caller, dialog, FrontWindow::modal);
    editor.show (&caller, popup.get(), nullptr, topLeft, topLeft, {}, FrontWindow::popup);
    caller.closed_.clear();
    popup.reset();
    // A null query must not match, which also shows that no emptied entry stayed behind for the
    // deleted pop-up.
    EXPECT_FALSE (stack.contains (nullptr));
    EXPECT_EQ (editor.getNumEntries(), 1);
    EXPECT_TRUE (caller.closed_.empty());
}

TEST_F (StackFixture, HidingTheOwnerClosesPopupsButNotModalEntries)
{
    Front dialog (200, 100, "dialog"), popup (60, 20, "popup");
    FrontWindow::showCentredIn (caller, dialog, FrontWindow::modal);
    FrontWindow::showRelativeTo (caller, popup, nullptr, topLeft, topLeft, {}, FrontWindow::popup);

    // JUCE reports a visibility change only when the value really changes, so the editor is made
    // visible first to be sure that hiding it is noticed.
    editor.setVisible (true);
    editor.setVisible (false);

    EXPECT_FALSE (stack.contains (&popup));
    EXPECT_TRUE (stack.contains (&dialog));
    // isVisible returns the dialog's own flag and ignores its hidden parent, so this proves that
    // the stack did not hide it.
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (editor.getCover().getParentComponent(), &editor);
}

TEST (FrontWindowOwner, DeletingTheOwnerClosesEverything)
{
    // A stack over an owner of its own, so the owner can go while the stack lives.
    auto owner = std::make_unique<juce::Component>();
    owner->setSize (300, 200);
    FrontWindow stack (*owner);

    RecordingCaller caller;
    owner->addAndMakeVisible (caller);
    Front dialog (100, 50, "dialog"), popup (40, 20, "popup");
    stack.show (&caller, &dialog, nullptr, centred, centred, {}, FrontWindow::modal);
    stack.show (&caller, &popup, nullptr, topLeft, topLeft, {}, FrontWindow::popup);

    // The caller leaves the owner before the owner is deleted, yet both closings still reach it:
    // being told does not depend on staying in the owner's component tree.
    caller.getParentComponent()->removeChildComponent (&caller);
    owner.reset();

    EXPECT_EQ (stack.getNumEntries(), 0);
    ASSERT_EQ (caller.closed_.size(), 2u);
    EXPECT_EQ (caller.closed_[0].first, &popup);
    EXPECT_EQ (caller.closed_[1].first, &dialog);
    // The dialog lives on the C++ stack and outlives the owner, so it must not keep a parent that
    // is gone.
    EXPECT_EQ (dialog.getParentComponent(), nullptr);
}

TEST (FrontWindowOwner, ADeletedCallerIsNotTold)
{
    TestEditor editor;
    FrontWindow& stack = editor;
    Front popup (40, 20);
    auto caller = std::make_unique<RecordingCaller>();
    editor.addAndMakeVisible (*caller);

    FrontWindow::showRelativeTo (*caller, popup, nullptr, topLeft, topLeft, {}, FrontWindow::popup);
    // The entry stays open although its caller is deleted. The stack has to notice this and close
    // the pop-up later without a callback.
    caller.reset();

    // Closing reaches no dangling callback (the address sanitizer build checks it).
    editor.closePopups (nullptr);
    EXPECT_FALSE (stack.contains (&popup));
}

TEST (FrontWindowOwner, AStackGoneBeforeItsFrontsLeavesNoListenerBehind)
{
    juce::Component owner;
    owner.setSize (300, 200);
    Front dialog (100, 50);
    {
        // The inner scope destroys the stack while the owner and the dialog live on. The null
        // caller means that nobody is told.
        FrontWindow stack (owner);
        stack.show (nullptr, &dialog, nullptr, centred, centred, {}, FrontWindow::modal);
        EXPECT_EQ (dialog.getParentComponent(), &owner);
    }

    // The entry was dropped; hiding the component must not reach the destroyed stack.
    dialog.setVisible (false);
    owner.setVisible (false);
    // Destroying the stack forgets its entries but does not take the front out of the owner.
    EXPECT_EQ (dialog.getParentComponent(), &owner);
}

TEST (FrontWindowOwner, TheEditorsCallbacksAndLookAndFeelReachTheFront)
{
    TestEditor editor;
    Front dialog (100, 50);

    // Here the editor is itself the caller, so the closing is recorded in its own closedFronts.
    FrontWindow::showCentredIn (editor, dialog, FrontWindow::modal);
    // The front gets the editor's look and feel through its parent, so it holds only while the
    // front is a child of the editor.
    EXPECT_EQ (&dialog.getLookAndFeel(), &editor.lookAndFeel);

    // Unlike a click outside or closePopups, closeAll takes modal entries too, and the cover goes
    // with the last of them.
    editor.closeAll();
    ASSERT_EQ (editor.closedFronts.size(), 1u);
    EXPECT_EQ (editor.closedFronts[0].first, &dialog);
    EXPECT_EQ (editor.getCover().getParentComponent(), nullptr);
}
