#pragma once

#include "lookandfeel/DefaultLookAndFeel.h"

/** The look-and-feel of the preset browser's window and panes; the editor owns one. Message
    thread. */
class ContentBrowserLAF : public DefaultLookAndFeel
{
public:
    ContentBrowserLAF() = default;
    ~ContentBrowserLAF() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowserLAF)
};

/** The tag chips' and All/Any switches' look-and-feel: text insets of a quarter of the button
    height, so the buttons sit tight around their texts. Each filter pane owns one for all of its
    group boxes. */
class TagButtonLAF : public ContentBrowserLAF
{
public:
    TagButtonLAF() = default;
    ~TagButtonLAF() override = default;

    float getTextButtonInsetRatio() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagButtonLAF)
};
