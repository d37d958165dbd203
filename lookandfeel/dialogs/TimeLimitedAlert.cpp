#include "lookandfeel/dialogs/TimeLimitedAlert.h"

namespace Kelvra
{
TimeLimitedAlert::TimeLimitedAlert (Caller* alertCaller, const juce::String& title, const juce::String& text,
                                    int seconds, juce::Component* parent)
    : AlertWindow (alertCaller, title, {})
    , messageText (text)
    , remainingSeconds (juce::jmax (1, seconds))
{
    startTimer (1000);
    updateMessage();

    addButton (cancelId, true, false);
    addButton (okId, false, true);

    showIn (parent != nullptr ? parent : dynamic_cast<juce::Component*> (alertCaller));
}

TimeLimitedAlert::~TimeLimitedAlert()
{
    stopTimer();
}

void TimeLimitedAlert::updateMessage()
{
    const auto unit = remainingSeconds >= 2 ? " seconds." : " second.";
    setMessage (messageText + " " + juce::String (remainingSeconds) + unit, false);
}

bool TimeLimitedAlert::isAnswerUnderway() const
{
    for (int i = 0; i < getNumButtons(); ++i)
        if (getButton (i)->isDown())
            return true;

    return false;
}

void TimeLimitedAlert::timerCallback()
{
    if (remainingSeconds > 0)
    {
        --remainingSeconds;
        updateMessage();
    }

    if (remainingSeconds > 0)
        return;

    // A button held down is the user's answer on its way: the release decides, and only a press
    // that ends without a click lets the time run out.
    if (isAnswerUnderway())
    {
        startTimer (pressPollMilliseconds);
        return;
    }

    exitWithResult (cancelId);
}

void TimeLimitedAlert::buttonPressed (int buttonId)
{
    stopTimer();
    AlertWindow::buttonPressed (buttonId);
}
} // namespace Kelvra
