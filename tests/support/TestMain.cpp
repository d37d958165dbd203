#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program gets a live message manager, so asynchronous listeners and
// timers can be driven from the test thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
