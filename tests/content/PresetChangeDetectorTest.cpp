/*
 * Checks when a parameter change puts a "*" in front of the preset name. The fixture builds a
 * parameter manager from the XML below, a content type that covers a range of ids, and a detector
 * over both. A test moves a parameter, which makes the detector pending at once, and then calls
 * deliver to run the queued update that edits the name. applyPreset brackets its own changes by
 * suspending the detector first and resetting its flags last.
 */
#include "content/PresetChangeDetector.h"

#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

namespace
{
// Ids 0 to 3 fall into the fixture's range of 0 to 4, but Manager excludes 2, and 10 lies outside
// the range.
const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginParameters application="Skorvath 2">
  <param index="0" name="Dynamics" value="0" auto="1"/>
  <param index="1" name="Preamp" value="0" auto="1"/>
  <param index="2" name="Kept Out" value="0" auto="1"/>
  <param index="3" name="Shape" value="0" auto="1"/>
  <param index="10" name="Elsewhere" value="0"/>
</PluginParameters>
)";

// A product that keeps id 2 out of its presets.
class Manager : public ParameterManager
{
public:
    // Loading here means the parameters exist before the fixture builds a detector on them.
    Manager()
        : ParameterManager (definitions, (int)std::strlen (definitions))
    {
        loadDefinitions();
    }
    bool isExcludedFromPresets (int id) override { return id == 2; }
};

struct DetectorFixture : ::testing::Test
{
    // The type has to be set before the detector is built from it, and the starting name is
    // written last.
    DetectorFixture()
    {
        type.set (makeIdRanges ({{0, 4}}), CommonParameterId::presetName, "");
        detector = std::make_unique<PresetChangeDetector> (type, manager);
        name()->setValueFromText ("Breathing Transients", false);
    }

    Parameter* name() { return manager.getParameterById (CommonParameterId::presetName); }

    void move (int id, float value) { manager.getParameterById (id)->setNormalisedValue (value, true); }

    // Runs a queued update right away on this thread and does nothing when none is queued, so the
    // tests need no message loop.
    void deliver() { detector->handleUpdateNowIfNeeded(); }

    // What the plug-in does around applying a preset.
    void applyPreset (const juce::String& presetName)
    {
        // Suspending has to come first, or the value change below would count as an edit by the
        // user. After resetFlags, changes count again.
        detector->suspended.exchange (1);
        move (0, 0.25f);
        name()->setValueFromText (presetName, true);
        detector->resetFlags();
    }

    // Members are destroyed in reverse order, so the detector goes before the type and the manager
    // it was built from.
    Manager manager;
    ContentType type;
    std::unique_ptr<PresetChangeDetector> detector;
};
} // namespace

TEST_F (DetectorFixture, TheFirstPresetChangeMarksTheNameOnce)
{
    ASSERT_NE (detector->getNameParameter(), nullptr);

    move (1, 0.5f);
    EXPECT_TRUE (detector->isPending());
    EXPECT_EQ (name()->getText(), "Breathing Transients") << "marked only on the message thread";

    deliver();
    EXPECT_EQ (name()->getText(), "*Breathing Transients");

    // once marked, later changes do nothing, even when the mark was removed meanwhile
    name()->setValueFromText ("Renamed", true);
    move (3, 0.7f);
    deliver();
    EXPECT_EQ (name()->getText(), "Renamed");

    // a new preset starts clean; its first change marks it
    applyPreset ("Next");
    deliver();
    EXPECT_EQ (name()->getText(), "Next");
    EXPECT_FALSE (detector->isPending());

    move (0, 0.9f);
    deliver();
    EXPECT_EQ (name()->getText(), "*Next");
}

TEST_F (DetectorFixture, ChangesThatDoNotCountLeaveTheNameAlone)
{
    struct Case
    {
        const char* what;
        int id;
    };

    for (const auto& c : {Case{"excluded from presets", 2}, Case{"outside the type's ids", 10},
                          Case{"framework parameter", CommonParameterId::presetNext}})
    {
        move (c.id, 1.0f);
        deliver();
        EXPECT_FALSE (detector->isPending()) << c.what;
        EXPECT_EQ (name()->getText(), "Breathing Transients") << c.what;
        move (c.id, 0.0f);
    }

    // the name itself is not watched
    name()->setValueFromText ("Other", true);
    deliver();
    EXPECT_EQ (name()->getText(), "Other");
}

TEST_F (DetectorFixture, ChangesWhileSuspendedNeverMark)
{
    detector->suspended.exchange (1);
    move (0, 0.4f);
    move (1, 0.4f);
    EXPECT_FALSE (detector->isPending());
    deliver();
    EXPECT_EQ (name()->getText(), "Breathing Transients");

    // The changes made while suspended are not caught up on later; only the move after the reset
    // marks the name.
    detector->resetFlags();
    move (1, 0.6f);
    deliver();
    EXPECT_EQ (name()->getText(), "*Breathing Transients");
}

TEST_F (DetectorFixture, AChangeQueuedBeforeAPresetIsAppliedDoesNotMarkTheNewName)
{
    move (1, 0.5f); // queued, not yet delivered
    applyPreset ("Fresh");
    // Applying the preset must have dropped the mark queued earlier, otherwise this would turn
    // "Fresh" into "*Fresh".
    deliver();
    EXPECT_EQ (name()->getText(), "Fresh");

    // and the next real change still marks it
    move (1, 0.8f);
    deliver();
    EXPECT_EQ (name()->getText(), "*Fresh");
}

TEST_F (DetectorFixture, ANameThatIsAlreadyMarkedIsNotMarkedAgain)
{
    // The star already in the text is what prevents "**Edited", since this detector has not marked
    // anything yet.
    name()->setValueFromText ("*Edited", false);
    move (0, 0.3f);
    deliver();
    EXPECT_EQ (name()->getText(), "*Edited");
}

TEST_F (DetectorFixture, WithoutATextNameParameterChangesAreWatchedButNeverMark)
{
    for (int baseId : {0, 12345}) // a float parameter, a missing one
    {
        ContentType other;
        other.set (makeIdRanges ({{0, 4}}), baseId, "");
        PresetChangeDetector unnamed (other, manager);
        EXPECT_EQ (unnamed.getNameParameter(), nullptr);

        // With base id 0 the id meant for the name belongs to a float parameter, so its value is
        // compared to show that the detector does not write a mark into it.
        const float before = manager.getParameterById (0)->getNormalisedValue();
        // The manager is shared by both passes, so the second needs a value other than 0.11 to be
        // a real change.
        move (1, baseId == 0 ? 0.11f : 0.22f);
        EXPECT_TRUE (unnamed.isPending());
        unnamed.handleUpdateNowIfNeeded();
        EXPECT_FLOAT_EQ (manager.getParameterById (0)->getNormalisedValue(), before);
    }
}
