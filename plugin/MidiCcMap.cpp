/*
 * Maps MIDI controller numbers to parameters through a fixed table of atomic pointers and moves a
 * parameter when a message arrives on its controller. The table is filled by assign, by learning
 * or from an XML map, and fromXml places its entries through assign. startLearn copies the table
 * and publishes a target, handleController then moves that target about the slots, and stopLearn
 * keeps the result or puts the copy back. An empty slot is null, and -1 stands for no controller
 * throughout.
 */
#include "plugin/MidiCcMap.h"

#include "content/FileReplacement.h"
#include "content/SafeXml.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

namespace
{
bool isValidController (int cc) noexcept
{
    return cc >= 0 && cc < MidiCcMap::numControllers;
}

// A controller number as written in a map: decimal digits, perhaps negative.
bool readControllerNumber (const juce::XmlElement& assign, int& cc)
{
    if (!assign.hasAttribute ("CC"))
        return false;

    auto text = assign.getStringAttribute ("CC").trim();
    // One minus sign is taken off before the digit test, so "-1" is read as -1 and left to the
    // caller's range check, while "--1" fails.
    auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
        return false;

    // Anything this long is out of range anyway; avoids overflowing the conversion.
    if (digits.trimCharactersAtStart ("0").length() > 4)
        return false;

    // Leading zeros were not counted above, so "00012" gives 12; the largest value that gets here
    // is 9999.
    cc = text.getIntValue();
    return true;
}
} // namespace

MidiCcMap::MidiCcMap (ParameterManager* parameterManager)
    : manager (parameterManager)
{
    // Before C++20 a default-constructed atomic has no defined value, so each slot is set to null
    // here.
    for (auto& slot : slots)
        slot.store (nullptr);
}

int MidiCcMap::assign (Parameter* parameter, int cc)
{
    // A number out of range changes nothing; the parameter's present controller is returned.
    if (cc != -1 && !isValidController (cc))
        return ccOfParameter (parameter);

    if (parameter == nullptr)
    {
        // No parameter with a valid cc just empties that controller.
        if (cc != -1)
            slots[(size_t)cc].exchange (nullptr);

        return -1;
    }

    int previous = -1;

    // The old slot is emptied before the new one is filled. Moving a parameter from 7 to 10 clears
    // slot 7, writes slot 10 and returns 7.
    for (int i = 0; i < numControllers; ++i)
    {
        if (slots[(size_t)i].load() == parameter)
        {
            if (i == cc)
                return cc;

            slots[(size_t)i].exchange (nullptr);
            previous = i;
            break;
        }
    }

    if (cc != -1)
        slots[(size_t)cc].exchange (parameter);

    return previous;
}

int MidiCcMap::ccOfParameter (const Parameter* parameter) const
{
    if (parameter == nullptr)
        return -1;

    for (int i = 0; i < numControllers; ++i)
        if (slots[(size_t)i].load() == parameter)
            return i;

    return -1;
}

Parameter* MidiCcMap::getParameterForController (int cc) const
{
    return isValidController (cc) ? slots[(size_t)cc].load() : nullptr;
}

void MidiCcMap::startLearn (Parameter* parameter)
{
    // Changing the target while learning keeps the first backup, so a cancel undoes what all the
    // targets of the session learned.
    if (learnTarget.load() == nullptr)
    {
        // Taken before the target is published, so it holds the slots as they
        // were before anything could be learned.
        for (int i = 0; i < numControllers; ++i)
            backup[(size_t)i] = slots[(size_t)i].load();

        learnSession.fetch_add (1);
    }

    learnTarget.exchange (parameter);
}

void MidiCcMap::stopLearn (bool keep)
{
    if (learnTarget.load() == nullptr)
        return;

    // The target goes first, so a message handled from here on learns nothing into the restored
    // slots.
    learnTarget.exchange (nullptr);

    if (!keep)
        for (int i = 0; i < numControllers; ++i)
            slots[(size_t)i].exchange (backup[(size_t)i]);
}

void MidiCcMap::handleController (const juce::MidiMessage& message)
{
    if (!message.isController())
        return;

    const int cc = message.getControllerNumber();

    if (!isValidController (cc))
        return;

    auto* target = learnTarget.load();
    const auto session = learnSession.load();

    // A new target or session starts from the slot the target already holds, with nothing pushed
    // out yet.
    if (target != lastSeenTarget || session != lastSeenSession)
    {
        lastSeenTarget = target;
        lastSeenSession = session;
        learnSlot = ccOfParameter (target);
        displaced = nullptr;
    }

    // With B on 20 and C on 21, learning A from controller 20 puts A there and remembers B;
    // controller 21 then gives 20 back to B, takes 21 and remembers C. Further messages from 21
    // skip this block.
    if (target != nullptr && cc != learnSlot)
    {
        if (learnSlot != -1)
            slots[(size_t)learnSlot].exchange (displaced);

        displaced = slots[(size_t)cc].exchange (target);
        learnSlot = cc;
    }

    // A message that has just been learned also sets the value: 64 gives about 0.504.
    if (auto* parameter = slots[(size_t)cc].load())
        parameter->setNormalisedValue ((float)message.getControllerValue() / 127.0f, true);
}

bool MidiCcMap::isMapXml (const juce::XmlElement* element) const
{
    if (element == nullptr)
        return false;

    const auto& tag = element->getTagName();

    if (tag != tagName && tag != olderTagName)
        return false;

    return productName.isEmpty() || element->getStringAttribute ("name") == productName ||
           element->getStringAttribute ("application") == productName;
}

void MidiCcMap::clearAll()
{
    for (auto& slot : slots)
        slot.exchange (nullptr);
}

void MidiCcMap::fromXml (const juce::XmlElement* element)
{
    if (!isMapXml (element))
        return;

    // This comes before the manager test, so a matching map empties the table even when there is
    // no manager to look names up.
    clearAll();

    if (manager == nullptr)
        return;

    for (auto* child : element->getChildWithTagNameIterator ("assign"))
    {
        auto* parameter = manager->getParameterByName (child->getStringAttribute ("param"));

        if (parameter == nullptr || !manager->isMidiLearnable (*parameter))
            continue;

        int cc = -1;

        // Entries are applied in document order, so when a controller or a parameter appears
        // twice, the last entry wins.
        if (readControllerNumber (*child, cc) && isValidController (cc))
            assign (parameter, cc);
    }
}

std::unique_ptr<juce::XmlElement> MidiCcMap::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("name", productName);

    for (int i = 0; i < numControllers; ++i)
    {
        if (auto* parameter = slots[(size_t)i].load())
        {
            auto* assignElement = element->createNewChildElement ("assign");
            assignElement->setAttribute ("CC", i);
            assignElement->setAttribute ("param", parameter->getName());
        }
    }

    return element;
}

bool MidiCcMap::loadFile (const juce::File& file)
{
    auto element = SafeXml::parseFile (file, OutsideFile::ccMap).element;

    // fromXml makes the same test but returns nothing, so it is made here for the result.
    if (element == nullptr || !isMapXml (element.get()))
        return false;

    fromXml (element.get());
    return true;
}

bool MidiCcMap::saveFile (const juce::File& file) const
{
    // Written through a temporary file, so a failed write keeps the old one.
    return replaceFileWithText (file, toXml()->toString());
}

juce::String MidiCcMap::getFileExtension (const juce::String& shortCode)
{
    // "SK" gives ".skccmap".
    return "." + shortCode.toLowerCase() + "ccmap";
}
