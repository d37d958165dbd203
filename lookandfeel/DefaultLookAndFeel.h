#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/DefaultSliderLAF.h"
#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/LookAndFeelInterfaces.h"
#include "lookandfeel/SkinColourIds.h"

/** The look-and-feel of every own component: flat rounded drawing, the embedded fonts, and the
    colours of the shared theme.

    While it lives it listens to GlobalGuiTheme and copies the palette onto JUCE's and its own
    colour ids on every theme change (applyThemeColours), so components that call findColour
    follow the theme. Instances are independent: colours set on one do not reach another. The
    static functions are the shared drawing helpers, icons and fonts that own components call
    directly. Message thread only.
*/
class DefaultLookAndFeel : public GlobalGuiTheme::Listener,
                           public DefaultSliderLAF,
                           public WindowComponentLookAndFeelMethods,
                           public HardLabel::LookAndFeelMethods,
                           public PanelComponent::LookAndFeelMethods
{
public:
    /** Own colour ids; those marked "theme" follow the palette, the others are fixed. */
    enum ColourIds : int
    {
        /** Outline of a button while off / on (theme buttonOutlineColour); transparent: none. */
        buttonOutlineColourId = 0xf00a000,
        buttonOutlineOnColourId = 0xf00a001,
        /** The plug-in's text editor: text, editable and read-only background (theme). */
        editorTextColourId = 0xf00a002,
        editorBackgroundColourId = 0xf00a004,
        readOnlyEditorBackgroundColourId = 0xf00a005,
        /** The framed window: background, frame and title bar, title text (theme). */
        windowBackgroundColourId = 0xf001000,
        windowFrameColourId = 0xf001001,
        windowTitleColourId = 0xf001002,
        /** Icons of the browser's activity buttons (theme buttonTextColour). */
        buttonIconColourId = (int)0xe0000000u,
        /** The frame container: background (transparent), border (black), header text (white). */
        frameBackgroundColourId = 0x1001f00,
        frameBorderColourId = 0x1001f01,
        frameTextColourId = 0x1001f02,
        /** The check box's box (white). */
        checkBoxColourId = 0xf010000,
        /** Tabs: background (ffc5c5c5), front tab text (black), outline and other tabs' text. */
        tabBackgroundColourId = 0xf003000,
        tabFrontTextColourId = 0xf003001,
        tabOutlineColourId = 0xf003002
    };

    /** Acquires the theme and the fonts, sets the fixed colours and the current palette's. */
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    //==============================================================================
    /** Calls applyThemeColours. */
    void guiThemeChanged() override;

    /** Copies the current palette onto the theme colour ids. Tells no component: components that
        keep copies refresh them when JUCE tells them their look-and-feel changed. */
    virtual void applyThemeColours();

    /** Every family (JUCE's default sans-serif, "Tahoma", any other) resolves to the embedded
        DejaVu Sans face, bold or regular by the font's bold flag. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** A grey triangle pointing right (collapsed) or down (expanded). */
    virtual void drawDisclosureTriangle (juce::Graphics&, int x, int y, int width, int height,
                                         bool collapsed);

    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;
    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    /** Progress bars and level meters draw nothing. */
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    /** A flat grey title bar with the window's name on the left. */
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    /** Places only the close button, at the right end of the title bar. */
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
    /** The button background in the drawable button's background colour (on colour when on). */
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isMouseOverButton,
                             bool isButtonDown) override;

    //==============================================================================
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;
    /** A text button with icon showing standard icon 6; it takes no keyboard focus. */
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    const juce::Drawable* getDefaultFolderImage() override;
    const juce::Drawable* getDefaultDocumentFileImage() override;

    //==============================================================================
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                             bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver,
                            bool isMouseDown) override;
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonSpaceAroundImage() override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    //==============================================================================
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** Copies of the shared regular and bold fonts, 14 high. */
    virtual juce::Font getRegularFont();
    virtual juce::Font getBoldFont();

    void drawHardLabel (juce::Graphics&, juce::Label&) override;
    /** The bold font at height 15. */
    juce::Font getWindowTitleFont() override;
    /** The bold font, 14 high. */
    juce::Font getPanelFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    /** The embedded check mark; callers scale it. */
    juce::Path getTickShape (float height) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** Text-button font height as a part of the button height (0.8). */
    virtual float getTextButtonFontScale();
    /** Text inset at each side as a part of the button height (0.5). */
    virtual float getTextButtonInsetRatio();

    /** The regular font at 0.8 x (button height, less 2 when the button has an outline). */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    /** A rounded box (corner 4) in the colour, 0.15 darker while down, then the outline. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton,
                         bool isButtonDown) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;

    /** The regular font (bold when the label's own font is bold) at 0.8 x the label height less
        its outline or border. */
    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    //==============================================================================
    /** Parses SVG text held in memory; null unless it is XML whose root element is "svg". */
    static std::unique_ptr<juce::Drawable> createDrawableFromSvg (const void* svgText, size_t numBytes);

    /** Number of standard icons; indices 0 to 28. */
    static constexpr unsigned int numStandardIcons = 29;

    /** The standard icons, drawn in black on a 32 x 32 grid:
        0 close, 1 settings, 2 save, 3 open, 4 copy, 5 down, 6 up, 7 left, 8 right, 9 arrow right,
        10 arrow left, 11 back, 12 arrow up, 13 add, 14 delete, 15 new folder, 16 edit,
        17 and 18 search, 19 reload, 20 import, 21 export, 22 MIDI, 23 power, 24 record,
        25 speaker, 26 tag, 27 user, 28 information. Null for an index above 28. */
    static std::unique_ptr<juce::Drawable> createStandardIcon (unsigned int index);

    /** The standard icon as the button's only image (no over, down, disabled or on images). */
    static void setStandardIcon (juce::DrawableButton&, unsigned int index);

    /** The regular embedded font at 0.8 x height. */
    static juce::Font getDefaultFont (int height);

    /** Fills a rounded rectangle in the current colour (or the given one). */
    static void fillRoundedRect (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);
    static void fillRoundedRect (juce::Graphics&, juce::Rectangle<float> area, juce::Colour,
                                 float cornerSize);
    static void fillRoundedRect (juce::Graphics&, juce::Rectangle<int> area, float cornerSize);
    static void fillRoundedRect (juce::Graphics&, juce::Rectangle<int> area, juce::Colour, float cornerSize);

    /** Strokes a rounded rectangle with line thickness t inset by t / 2 (corner less t / 2), so
        the line stays inside the area; in the current colour or the given one. */
    static void drawRoundedOutline (juce::Graphics&, juce::Rectangle<float> area, float cornerSize,
                                    float thickness);
    static void drawRoundedOutline (juce::Graphics&, juce::Rectangle<float> area, juce::Colour,
                                    float cornerSize, float thickness);
    static void drawRoundedOutline (juce::Graphics&, juce::Rectangle<int> area, juce::Colour,
                                    float cornerSize, float thickness);

    /** Fills the area inset by 1 pixel (a side below 3 pixels fills nothing), then draws the
        rounded outline of the whole area. */
    static void drawRoundedBox (juce::Graphics&, juce::Rectangle<float> area, juce::Colour fillColour,
                                juce::Colour outlineColour, float cornerSize, float thickness);
    static void drawRoundedBox (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fillColour,
                                juce::Colour outlineColour, float cornerSize, float thickness);

    /** Fills a rectangle rounded on one side only: side is a juce::Justification flag, left (1),
        right (2) or bottom (16); any other value rounds the top corners. */
    static void fillRoundedRectOnSide (juce::Graphics&, juce::Rectangle<float> area, int side, juce::Colour,
                                       float cornerSize);

    /** Paints only the corners outside the rounded rectangle (area inset by 1) in the mask colour,
        then draws the rounded outline of the area. */
    static void maskRoundedCorners (juce::Graphics&, juce::Rectangle<float> area, juce::Colour maskColour,
                                    juce::Colour outlineColour, float cornerSize, float thickness);
    static void maskRoundedCorners (juce::Graphics&, juce::Rectangle<int> area, juce::Colour maskColour,
                                    juce::Colour outlineColour, float cornerSize, float thickness);

    static void drawRectOutline (juce::Graphics&, juce::Rectangle<int> area, juce::Colour, int thickness);
    static void fillRectangle (juce::Graphics&, juce::Rectangle<int> area, juce::Colour);

    /** A line 1 pixel high at (border left, border top), as wide as the area less the left and
        right border; the area's own position is not added. */
    static void drawHorizontalLine (juce::Graphics&, juce::Rectangle<int> area, juce::BorderSize<int> border,
                                    juce::Colour);

    /** The on or off colour, at half alpha when disabled; highlighting makes no difference. */
    static juce::Colour chooseStateColour (bool on, bool enabled, bool highlighted, juce::Colour onColour,
                                           juce::Colour offColour);
    static juce::Colour chooseStateColour (bool on, bool enabled, juce::Colour onColour,
                                           juce::Colour offColour);

    /** The colour 0.15 darker while down. */
    static juce::Colour pressedColour (juce::Colour, bool down);

    /** The button's text-on colour when toggled on, else its text-off colour; half alpha when
        disabled. */
    static juce::Colour getButtonTextColour (juce::Button&, bool highlighted);

    /** The button's text in the area, in getButtonTextColour, without ellipsis. */
    static void drawButtonLabel (juce::Graphics&, juce::Button&, bool highlighted, bool down,
                                 juce::Rectangle<int> textArea, const juce::Font&, juce::Justification);

    /** A flat box (corner 1.5): 0.75 darker while down, half alpha when disabled, 25 % towards
        orange when highlighted; a white outline when the button has the focus. Nothing when the
        colour is transparent. */
    static void drawFlatButtonBackground (juce::Graphics&, juce::Rectangle<int> area, juce::Button&,
                                          juce::Colour, bool highlighted);

    /** The button's outline (buttonOutlineColourId / buttonOutlineOnColourId, corner 4, line 1);
        nothing when transparent. */
    static void drawButtonOutline (juce::Graphics&, juce::Button&);

    /** Colours a dialog's default button: the theme's defaultButtonColour, white text. */
    static void applyDefaultButtonColours (juce::TextButton&, const GlobalGuiTheme&);

    /** The highlight colour of the flat drawing. */
    static constexpr juce::uint32 highlightColour = 0xffff6c00;

protected:
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    void setFixedColours();
    void createArrows();
    const juce::Path& getArrow (int direction) const;

    std::unique_ptr<juce::Drawable> folderImage, documentImage;
    juce::Path arrowUp, arrowDown, arrowLeft, arrowRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};

/** Dialog buttons: the text-button font at height 14.5. */
class DialogButtonLF : public DefaultLookAndFeel
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
