#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <juce_audio_formats/juce_audio_formats.h>

#include "HostProcess.h"
#include "support/TempFolder.h"
#include "plugin/BasePlugin.h"

/** A test folder for the host program: it runs there with HOME and its data folders below
    it, so nothing here reads or writes the user's folders or the system's. The in-process
    plug-in keeps its data there too. */
class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (root.createDirectory());
        ASSERT_TRUE (home.createDirectory());
        // The program refuses a data root that is not there.
        ASSERT_TRUE (root.getChildFile ("data").createDirectory());
        BasePlugin::setBaseFolderRoots (root.getChildFile ("data/user"), root.getChildFile ("data/shared"));
    }

    void TearDown() override { BasePlugin::setBaseFolderRoots ({}, {}); }

    /** The program's arguments with the test's data folder added. */
    juce::StringArray hostArgs (juce::StringArray args) const
    {
        args.insert (0, SKORVATH_HOST_PROGRAM);
        args.add ("--data-root");
        args.add (root.getChildFile ("data").getFullPathName());
        return args;
    }

    HostRun runHost (const juce::StringArray& args) const
    {
        return HostProcess::run (hostArgs (args), root, home);
    }

    juce::File file (const juce::String& name) const { return root.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** The factory package the build signs, where an installed program finds it. */
    void installFactoryPresets() const
    {
        const auto presets = root.getChildFile ("data/shared/Kelvra Group/Skorvath 2/Presets");
        ASSERT_TRUE (presets.createDirectory());
        ASSERT_TRUE (juce::File (SKORVATH_BUILT_FACTORY_PACKAGE)
                         .copyFileTo (presets.getChildFile ("Presets.kelvrapkg")));
    }

    // A stereo test sound: tones and noise, distinct on each side.
    static juce::AudioBuffer<float> makeInput (double rate, int length)
    {
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / rate;
            buffer.setSample (0, i,
                              (float)(0.4 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) +
                                      0.1 * (random.nextFloat() * 2.0f - 1.0f)));
            buffer.setSample (1, i,
                              (float)(0.3 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t) +
                                      0.05 * (random.nextFloat() * 2.0f - 1.0f)));
        }
        return buffer;
    }

    /** A MIDI file of one controller going from 0 to 127 and back, eight times, each step
        `ticks` apart (960 ticks a quarter note). */
    static void writeControllerMoves (const juce::File& target, int controller, double ticks)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < 8; ++i)
            track.addEvent (juce::MidiMessage::controllerEvent (1, controller, (i % 2) * 127), ticks * i);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        target.deleteFile();
        juce::FileOutputStream stream (target);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (midi.writeTo (stream));
    }

    static bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& buffer, double rate,
                          int bits = 32)
    {
        target.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (target), rate, (unsigned int)buffer.getNumChannels(), bits, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    static juce::AudioBuffer<float> readAudio (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        juce::AudioBuffer<float> buffer;
        if (reader != nullptr)
        {
            buffer.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }
        return buffer;
    }

    static int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int n = juce::jmin (a.getNumSamples(), b.getNumSamples());
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return i;
        return a.getNumSamples() == b.getNumSamples() ? -1 : n;
    }

    /** Every file below the test folder but the data folders, with its bytes (a link as
        "-> target"), hidden files included: what a user would find there. */
    std::map<juce::String, std::string> snapshot() const
    {
        std::map<juce::String, std::string> files;
        for (const auto& entry :
             juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& f = entry.getFile();
            const auto name = f.getRelativePathFrom (root);
            if (name.startsWith ("data") || name.startsWith ("home"))
                continue;
            std::string bytes;
            if (f.isSymbolicLink())
                bytes = "-> " + f.getLinkedTarget().getFullPathName().toStdString();
            else if (!f.isDirectory())
            {
                juce::MemoryBlock block;
                f.loadFileAsData (block);
                bytes.assign (static_cast<const char*> (block.getData()), block.getSize());
            }
            files[name] = bytes;
        }
        return files;
    }

    TempFolder temp;
    const juce::File root = temp.folder;
    const juce::File home = root.getChildFile ("home");
};
