#pragma once

#include "lookandfeel/dialogs/AlertWindow.h"

namespace Kelvra
{
/** An alert that asks the user to confirm a change and answers "Cancel" by itself when the user
    does nothing: "Cancel" (0) and "OK" (3), the message followed by the remaining seconds, counted
    down once a second; when the count runs out the caller receives 0. Every way of closing stops
    the count before the caller is told. Shown at once over parent (the caller when null and it is
    a component); the caller owns it. Message thread only.
*/
class TimeLimitedAlert : public AlertWindow, public juce::Timer
{
public:
    /** seconds below 1 count as 1. */
    TimeLimitedAlert (Caller* alertCaller, const juce::String& title, const juce::String& text, int seconds,
                      juce::Component* parent = nullptr);
    ~TimeLimitedAlert() override;

    /** The message label shows the message, a blank and the remaining seconds with " seconds."
        (" second." for one or fewer); the window keeps its size. */
    void updateMessage();

    int getRemainingSeconds() const noexcept { return remainingSeconds; }

    /** One second passed. When the count reaches 0 the window answers 0, unless one of its
        buttons is held down: the answer then waits for the release, checked every
        pressPollMilliseconds. */
    void timerCallback() override;

    /** Whether one of the buttons is held down (by the mouse or a key). */
    bool isAnswerUnderway() const;

    static constexpr int pressPollMilliseconds = 50;

    void buttonPressed (int buttonId) override;

private:
    juce::String messageText;
    int remainingSeconds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeLimitedAlert)
};
} // namespace Kelvra
