#pragma once

/** The message loop of the bundle's JUCE while no editor is open.

    JUCE's LV2 wrapper runs a message thread of its own until an editor opens (the host then
    drives the loop through its idle calls), and that thread looks for messages every
    millisecond: a cost in every host process that holds the plug-in, with nothing to do.
    In its place a thread of ours waits for the next message (the message queue and the X
    connection wake it), and gives the loop to the host while an editor is open. */
namespace Lv2MessageLoop
{
/** After JUCE made an instance (its thread runs then), before the instance is used. */
void instanceMade();
/** After JUCE's instance is gone. */
void instanceGone();
/** On the host's thread, before an editor is made: the host's thread takes the loop. */
void editorOpening();
/** After an editor is gone. */
void editorClosed();
} // namespace Lv2MessageLoop
