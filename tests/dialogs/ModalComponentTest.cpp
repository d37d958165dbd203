/*
 * Shows a component on a covering layer that fills the desktop and takes the clicks beside it. The
 * component starts as a child of some widget; showing it looks for the desktop above that widget,
 * moves the component onto the layer and raises the layer to the front. Hiding lowers the layer to
 * the back but keeps both attached, so a later show can reuse them. The layer belongs to the
 * component and leaves the desktop when the component is moved elsewhere or deleted.
 */
#include "DialogTestSupport.h"

#include "lookandfeel/dialogs/ModalComponent.h"

using namespace dialogtest;

namespace
{
class Modal : public ModalComponent
{
public:
    Modal() { setSize (100, 60); }

    // Asked when the layer paints, so changing the flag takes effect at the next painting without
    // another show.
    bool shouldDimBackground() override { return dim; }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    bool dim = false;
    int presses = 0;
};

struct ModalFixture : ::testing::Test
{
    ModalFixture()
    {
        opener.setBounds (40, 30, 80, 20);
        editor.addAndMakeVisible (opener);
        // The modal is added without being made visible, and through the opener, so showing it has
        // to find the desktop from a nested widget.
        opener.addChildComponent (modal);
    }

    TestEditor editor{600, 400};
    ClickTarget opener;
    // Declared last and so destroyed first, while the opener and the editor it may be attached to
    // still exist.
    Modal modal;
};
} // namespace

TEST (ModalComponent, WithoutADesktopItIsOnlyMadeVisible)
{
    juce::Component plain;
    plain.setSize (300, 200);
    Modal modal;
    plain.addChildComponent (modal);

    // No parent is a desktop, so the requested mode and position are not stored: the mode stays
    // centredInDesktop and the position stays (0, 0).
    modal.show (ModalComponent::atPosition, {20, 30});

    EXPECT_TRUE (modal.isVisible());
    EXPECT_FALSE (modal.isAttached());
    EXPECT_EQ (modal.getParentComponent(), &plain);
    EXPECT_EQ (modal.getMode(), (int)ModalComponent::centredInDesktop);
    EXPECT_EQ (modal.getStoredPosition(), juce::Point<int>());
    EXPECT_EQ (modal.getCoveringWindow().getParentComponent(), nullptr);
}

TEST_F (ModalFixture, ShowMovesOntoTheLayerAtThePositionRelativeToAComponent)
{
    // The position counts from the opener's corner: (40, 30) plus (5, 25) gives (45, 55) on the
    // layer.
    modal.showAt ({5, 25}, &opener);

    ASSERT_TRUE (modal.isAttached());
    auto& layer = modal.getCoveringWindow();
    EXPECT_EQ (layer.getParentComponent(), &editor);
    EXPECT_EQ (layer.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (layer.isVisible());
    // The last child is drawn on top, so the layer covers all other widgets of the editor.
    EXPECT_EQ (editor.getIndexOfChildComponent (&layer), editor.getNumChildComponents() - 1);
    EXPECT_TRUE (modal.isVisible());
    EXPECT_EQ (modal.getMode(), (int)ModalComponent::atPosition);
    EXPECT_EQ (modal.getPosition(), juce::Point<int> (45, 55));

    // While the layer shows, another show changes neither mode nor position.
    modal.show (ModalComponent::centredInDesktop, {200, 200});
    EXPECT_EQ (modal.getMode(), (int)ModalComponent::atPosition);
    EXPECT_EQ (modal.getPosition(), juce::Point<int> (45, 55));

    // Hidden, both stay attached for the next show.
    modal.hide();
    EXPECT_FALSE (modal.isVisible());
    EXPECT_FALSE (layer.isVisible());
    // At index 0 the hidden layer is behind the other children.
    EXPECT_EQ (editor.getIndexOfChildComponent (&layer), 0);
    EXPECT_TRUE (modal.isAttached());

    // Without a component to refer to, the position is used as it stands on the layer.
    modal.showAt ({1, 2});
    EXPECT_EQ (modal.getPosition(), juce::Point<int> (1, 2));
    EXPECT_TRUE (layer.isVisible());
}

TEST_F (ModalFixture, CentredModeUsesOnlyTheModalAreasSize)
{
    editor.setSize (1200, 800);
    // Set before the show, which reads it for centring. Only the size counts: half of 1000 x 600
    // is (500, 300), whereas adding the area's corner would give (637, 371).
    editor.modalArea = {137, 71, 1000, 600};

    modal.show (ModalComponent::centredInDesktop, {});
    EXPECT_EQ (modal.getBounds().getCentre(), juce::Point<int> (500, 300));

    // The desktop resized: the layer follows and the component is placed again.
    editor.modalArea = {};
    editor.setSize (500, 300);
    EXPECT_EQ (modal.getCoveringWindow().getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_EQ (modal.getBounds().getCentre(), juce::Point<int> (250, 150));

    // A component that changes its size is placed again.
    modal.setSize (200, 100);
    // Centred again with the new size: (500 - 200) / 2 = 150 and (300 - 100) / 2 = 100.
    EXPECT_EQ (modal.getBounds(), juce::Rectangle<int> (150, 100, 200, 100));
}

TEST_F (ModalFixture, TheLayerSwallowsClicksOutsideTheComponent)
{
    ClickTarget beneath;
    beneath.setBounds (300, 200, 100, 100);
    editor.addAndMakeVisible (beneath);
    editor.attachPeer();
    Input input (editor);

    // The modal covers (200, 0, 100, 60), so (350, 250) and the opener are outside it and (250,
    // 30) is inside.
    modal.showAt ({200, 0}, &editor);
    input.click ({350, 250});
    input.click (opener);
    EXPECT_EQ (beneath.presses, 0);
    EXPECT_EQ (opener.presses, 0);

    input.click ({250, 30});
    EXPECT_EQ (modal.presses, 1);

    modal.hide();
    input.click ({350, 250});
    EXPECT_EQ (beneath.presses, 1);
}

TEST_F (ModalFixture, TheLayerDimsOnlyWhenAsked)
{
    modal.showAt ({0, 0}, &editor);
    auto& layer = modal.getCoveringWindow();
    // Hides the component alone, so that the snapshots show what the layer itself paints.
    modal.setVisible (false);

    auto image = layer.createComponentSnapshot (layer.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (300, 300).getAlpha(), 0);

    modal.dim = true;
    image = layer.createComponentSnapshot (layer.getLocalBounds(), true, 1.0f);
    // White with an alpha of 0x40, which is 64 of 255 or about a quarter.
    EXPECT_TRUE (pixelNear (image, {300, 300}, juce::Colour (0x40ffffff), 2));
}

TEST_F (ModalFixture, TheLayerFollowsTheComponentOutAndDiesWithIt)
{
    modal.showAt ({0, 0}, &opener);
    auto& layer = modal.getCoveringWindow();
    ASSERT_EQ (layer.getParentComponent(), &editor);

    juce::Component elsewhere;
    // Adding the modal to another parent takes it off its layer, and the layer must then leave the
    // editor by itself.
    elsewhere.addChildComponent (modal);
    EXPECT_EQ (layer.getParentComponent(), nullptr);
    EXPECT_FALSE (modal.isAttached());

    // Attached again, then deleted: the layer leaves the desktop.
    opener.addChildComponent (modal);
    auto doomed = std::make_unique<Modal>();
    opener.addChildComponent (*doomed);
    doomed->showAt ({0, 0});
    // Counts the doomed modal's layer but not the modal, which is a child of that layer, so
    // deleting it must lower the count by exactly one.
    const auto childrenWithLayer = editor.getNumChildComponents();
    doomed.reset();
    EXPECT_EQ (editor.getNumChildComponents(), childrenWithLayer - 1);
}
