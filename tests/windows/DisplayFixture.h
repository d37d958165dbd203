#pragma once

#include "WindowTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "support/HostedPlugin.h"

namespace windowtest
{
/** Where a widget of the default skin lies in the editor, as the editor built into this
    program places it; empty when the editor did not settle or has no such widget. */
inline juce::Rectangle<int> widgetInDefaultSkin (const char* name)
{
    EditorTest::Instance reference;
    reference.open();
    if (!reference.settle())
        return {};
    auto* widget = reference.widget (name);
    auto& editor = reference.editor();
    return widget != nullptr ? editor.getLocalArea (widget, widget->getLocalBounds())
                             : juce::Rectangle<int>();
}

/** The size of the default skin's editor as the editor built into this program opens. */
inline juce::Rectangle<int> defaultEditorBounds()
{
    EditorTest::Instance reference;
    reference.open();
    return reference.settle() ? reference.editor().getLocalBounds() : juce::Rectangle<int>();
}

/** A test of the built plug-ins on the display: the built skins installed in the test's own
    shared data folder, HOME in a temporary folder. Skipped without such a folder or without
    any display; a display named that does not answer fails. A subclass's SetUp calls this one
    first and returns when it skipped or failed. */
class DisplayFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (isolatedSharedRoot() == juce::File() || !hasDisplay())
            return;
        replaceInstalledSkins (EditorTest::builtSkins());
    }

    void SetUp() override
    {
        if (isolatedSharedRoot() == juce::File())
            GTEST_SKIP() << "no shared data folder of the test's own: " << isolationError();
        if (!hasDisplay())
        {
            ASSERT_FALSE (displayWasGiven()) << "DISPLAY names a display that does not answer";
            GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
        }
        // Windows of another process may go between listing them and asking for their size.
        ignoreXErrors();
    }

    bool setUpEnded() const { return IsSkipped() || HasFatalFailure(); }

    hosted::TemporaryHome home;
};

/** A display test in a real host: skipped, with the reason, where that host cannot run here
    (whyHostCannotRun gives it, or nothing). */
template <juce::String (*whyHostCannotRun)()> class HostDisplayFixture : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (setUpEnded())
            return;
        if (const auto reason = whyHostCannotRun(); reason.isNotEmpty())
            GTEST_SKIP() << reason;
    }
};
} // namespace windowtest
