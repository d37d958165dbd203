// Typing and menus inside hosts: the LV2 editor inside jalv.gtk3, whose GTK window embeds it as
// a foreign window, and the VST3 editor inside an embedding host's window, both under a window
// manager that gives the focus to the window clicked, as on a musician's desktop. A search typed
// into the browser's field and a preset name typed into the save dialog reach them, also when
// the host takes the keyboard back to its own window after the click, and a click on an item of
// a submenu chooses it. Places come from the same skin drawn inside this program (the editors
// have the same size, and the menus open inside the editor); only where a submenu opens is
// read from the screen.

#include "HandTest.h"

#if defined(SKORVATH_LV2_BUNDLE) && defined(SKORVATH_VST3_BUNDLE)

namespace
{
using namespace realhand;

class InsideJalv : public HandTest
{
};

class InsideTheEmbeddingHost : public HandTest
{
};
} // namespace

TEST_F (InsideJalv, TextFieldsClickedTakeTheKeys)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::jalv, {".", "1180"}));
    if (IsSkipped())
        return;
    typeIntoTheTextFields();
}

TEST_F (InsideJalv, ASubmenuItemIsChosenByAClick)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::jalv, {".", "1180"}));
    if (IsSkipped())
        return;
    chooseDarkThroughTheSubmenus();
}

TEST_F (InsideJalv, TheSizeMenuOffersOnlySizesThatFitTheScreen)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::jalv, {".", "1180"}));
    if (IsSkipped())
        return;
    offerOnlySizesThatFit();
}

// jalv.gtk3 grows its window for the docked browser and shrinks it back when the browser
// closes: the bundle tells it the editor chooses its own sizes.
TEST_F (InsideJalv, TheWindowShrinksBackWhenTheDockedBrowserCloses)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::jalv, {".", "1180"}));
    if (IsSkipped())
        return;
    openAndCloseTheDockedBrowser();
}

TEST_F (InsideTheEmbeddingHost, TextFieldsClickedTakeTheKeys)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::embeddedVst3, {".", "1475"}));
    typeIntoTheTextFields();
}

TEST_F (InsideTheEmbeddingHost, ASubmenuItemIsChosenByAClick)
{
    ASSERT_NO_FATAL_FAILURE (openHost (HostKind::embeddedVst3, {".", "1475"}));
    chooseDarkThroughTheSubmenus();
}

#endif
