#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/GlobalGuiTheme.h"
#include "lookandfeel/LookAndFeelInterfaces.h"

/** The plug-in's framed pane: a title bar with the title and a close button at its right end, a
    thin frame on the other sides, the window background, and a content area inset from frame and
    title bar. It is an ordinary child component that the editor's front-window stack shows; the
    dialogs and the preset browser derive from it.

    A subclass places its children in getContentArea() (computed by resized), reports the size it
    wants through getContentSize, and calls sizeToContent to turn that into the window size.
    Closing through the close button only hides the window; whoever shows it decides when it is
    deleted. Message thread only.
*/
class WindowComponent : public juce::Component, public juce::Button::Listener
{
public:
    using LookAndFeelMethods = WindowComponentLookAndFeelMethods;

    /** Smallest size that sizeToContent gives. */
    static constexpr int minimumWidth = 250;
    static constexpr int minimumHeight = 80;

    WindowComponent();
    ~WindowComponent() override;

    /** The close button hides the window; other buttons do nothing here. */
    void buttonClicked (juce::Button*) override;

    /** The content size the window wants; (0, 0) here. */
    virtual void getContentSize (int& width, int& height);

    /** Sets the window size from getContentSize: content plus frame, insets and title bar, at
        least 250 x 80 (26 + w by 57 + h with the defaults). */
    void sizeToContent();

    /** The close button is shown only while both the title bar is shown and the window is
        closable. */
    void updateCloseButton();

    void setTitle (const juce::String& title);
    juce::String getTitle() const { return titleLabel.getText(); }

    void setTitleBarShown (bool shown);
    bool isTitleBarShown() const noexcept { return titleBarShown; }

    void setClosable (bool shouldBeClosable);
    bool isClosable() const noexcept { return closable; }

    /** Space between frame or title bar and the content area; lays out again. */
    void setInsets (juce::BorderSize<int> newInsets);
    juce::BorderSize<int> getInsets() const noexcept { return insets; }

    void setFrameWidth (int width);
    int getFrameWidth() const noexcept { return frameWidth; }

    void setTitleBarHeight (int height);
    int getTitleBarHeight() const noexcept { return titleBarHeight; }

    /** Where subclasses put their children, in the window's coordinates. */
    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }

    /** Gives a drawable button the close icon in light grey (0xffe6e6e6), orange while the
        pointer is over it; no down, disabled or on images. */
    static void setCloseButtonImages (juce::DrawableButton&);

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::DrawableButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    int getTopBand() const noexcept;

    juce::Label titleLabel;
    juce::DrawableButton closeButton;
    bool titleBarShown = true;
    bool closable = true;
    juce::BorderSize<int> insets{10, 10, 10, 10};
    int frameWidth = 3;
    int titleBarHeight = 34;
    juce::Rectangle<int> contentArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowComponent)
};
