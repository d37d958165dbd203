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

void TimeLimitedAlert::timerCallback()
{
    --remainingSeconds;
    updateMessage();

    if (remainingSeconds == 0)
        exitWithResult (cancelId);
}

void TimeLimitedAlert::buttonPressed (int buttonId)
{
    stopTimer();
    AlertWindow::buttonPressed (buttonId);
}
} // namespace Kelvra
