#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class BasePlugin;

/** Credits that scroll upward through their area at 20 pixels per second and start again from
    below once they have left it. Message thread.
*/
class CreditsText : public juce::Component, public juce::Timer
{
public:
    explicit CreditsText (const juce::String& credits);
    ~CreditsText() override;

    /** Starts from just below the visible area. */
    void startScrolling();
    void stopScrolling();

    int getNumberOfLines() const noexcept { return numberOfLines; }
    juce::Label& getLabel() noexcept { return label; }

    void resized() override;
    void timerCallback() override;

    static constexpr int scrollIntervalMs = 50;

private:
    juce::Label label;
    int numberOfLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreditsText)
};

/** The pane that tells which plug-in, version and build is running: a black pane with the emblem
    on the left and an information column with the product logo, the link to the product's web
    page, the version line, the maker's notice and a close button. Builds of a branch other than
    "master" also show the build details in yellow at the top-left.

    The editor makes it (BasePluginEditor::createAboutWindow, passing its plug-in and its logo),
    gives it its area and shows it as a modal front component; the close button hides it, which
    closes its front entry, and the editor deletes it in FrontWindow::Callback::
    frontComponentClosed. The texts never change after construction. Message thread.
*/
class AboutWindow : public juce::Component, public juce::Button::Listener
{
public:
    /** The right-hand column. */
    class InfoPane : public juce::Component
    {
    public:
        /** The link, the version line and the notice. */
        class ExtraInfo : public juce::Component
        {
        public:
            explicit ExtraInfo (const BasePlugin& plugin);

            juce::HyperlinkButton& getLink() noexcept { return link; }
            juce::Label& getVersionLabel() noexcept { return versionLabel; }
            juce::Label& getNoticeLabel() noexcept { return noticeLabel; }

            void resized() override;

            /** Height of each of the three rows, and the link's font height. */
            static constexpr int rowHeight = 20;
            static constexpr float linkFontHeight = 14.4f;

        private:
            juce::HyperlinkButton link;
            juce::Label versionLabel, noticeLabel;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraInfo)
        };

        /** logo may be null; it is drawn black-for-white (black parts become white). */
        InfoPane (AboutWindow& window, const BasePlugin& plugin, std::unique_ptr<juce::Drawable> logo);

        juce::Drawable* getLogo() const noexcept { return logo.get(); }
        juce::DrawableButton& getCloseButton() noexcept { return closeButton; }
        ExtraInfo& getExtraInfo() noexcept { return extraInfo; }

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The pane's background. */
        static constexpr juce::uint32 backgroundColour = 0xff202020;

    private:
        std::unique_ptr<juce::Drawable> logo;
        juce::DrawableButton closeButton;
        ExtraInfo extraInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPane)
    };

    /** Reads everything it shows from the plug-in; takes the product logo (may be null). */
    AboutWindow (BasePlugin& plugin, std::unique_ptr<juce::Drawable> logo);
    ~AboutWindow() override;

    /** "Version " + version + " - " + system + " " + platform + " " + format + " ", then
        "(" + architecture + ")" when there is one. */
    static juce::String makeVersionLine (const juce::String& version, const juce::String& systemName,
                                         const juce::String& platform, const juce::String& formatName,
                                         const juce::String& architecture);

    /** The maker's notice from the first year and the build date ("YYYY-MM-DD"): the years run to
        the build's year when that is later. */
    static juce::String makeNoticeText (const juce::String& firstYear, const juce::String& buildDate);

    /** The maker, as the notice names it. */
    static constexpr const char* makerName = "Kelvra Group";

    juce::Drawable* getBackground() const noexcept { return background.get(); }
    juce::Label& getBuildInfoLabel() noexcept { return buildInfoLabel; }
    InfoPane& getInfoPane() noexcept { return infoPane; }
    CreditsText& getCredits() noexcept { return credits; }

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** The emblem's colour on the black pane. */
    static constexpr juce::uint32 emblemColour = 0xff4a4a4a;

private:
    BasePlugin& plugin;
    std::unique_ptr<juce::Drawable> background;
    juce::Label buildInfoLabel;
    InfoPane infoPane;
    CreditsText credits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
