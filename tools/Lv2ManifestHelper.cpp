// Runs JUCE's LV2 manifest program in a home folder of the build's own, then corrects what
// it writes so that the bundle passes LV2's own checker (lv2_validate) and hosts list it
// rightly.
//
// The program loads the plug-in at build time to write the bundle's descriptions, and the
// plug-in then reads the user's settings file: whoever builds would ship their own default
// state as the bundle's parameter defaults. In a fresh home of the build tree the defaults
// are the embedded default state's on every machine.
//
// JUCE writes the address bare between angle brackets, which LV2 hosts read as a path
// relative to the bundle; an LV2 mailbox is a mailto address. It describes the plug-in as a
// plain lv2:Plugin, names the maker and release of something it does not declare a project,
// lists two names among the interface's extension data and optional features that are
// neither, and adds a "preset" for each program: this product has one, without a name, which
// selects nothing.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#ifndef SKORVATH_LV2_MANIFEST_PROGRAM
#error "SKORVATH_LV2_MANIFEST_PROGRAM names JUCE's manifest program"
#endif
#ifndef SKORVATH_LV2_MANIFEST_HOME
#error "SKORVATH_LV2_MANIFEST_HOME names the home folder to run it in"
#endif

namespace
{
namespace fs = std::filesystem;

bool prepareHome (const fs::path& home)
{
    // Fresh every time: nothing that an earlier run left there reaches the manifest.
    std::error_code error;
    fs::remove_all (home, error);
    fs::create_directories (home / ".config", error);

    if (error)
    {
        std::fprintf (stderr, "Cannot make the home folder %s: %s\n", home.c_str(), error.message().c_str());
        return false;
    }

    const auto set = [&home] (const char* name, const fs::path& folder)
    { return ::setenv (name, (home / folder).c_str(), 1) == 0; };

    if (!set ("HOME", {}) || !set ("XDG_CONFIG_HOME", ".config") || !set ("XDG_DATA_HOME", ".local/share") ||
        !set ("XDG_CACHE_HOME", ".cache") || !set ("XDG_STATE_HOME", ".local/state"))
    {
        std::perror ("setenv");
        return false;
    }

    return true;
}

int runProgram (char** argv)
{
    const pid_t child = ::fork();

    if (child < 0)
    {
        std::perror ("fork");
        return 1;
    }

    if (child == 0)
    {
        argv[0] = const_cast<char*> (SKORVATH_LV2_MANIFEST_PROGRAM);
        ::execv (SKORVATH_LV2_MANIFEST_PROGRAM, argv);
        std::fprintf (stderr, "Cannot run %s: %s\n", SKORVATH_LV2_MANIFEST_PROGRAM, std::strerror (errno));
        ::_exit (127);
    }

    int status = 0;

    while (::waitpid (child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            std::perror ("waitpid");
            return 1;
        }
    }

    return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
}

// "foaf:mbox <someone@example.invalid>" becomes "foaf:mbox <mailto:someone@example.invalid>".
bool makeMailboxAMailtoAddress (const fs::path& description)
{
    std::ifstream in (description, std::ios::binary);

    if (!in)
    {
        std::fprintf (stderr, "Cannot read %s\n", description.c_str());
        return false;
    }

    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();

    auto text = buffer.str();
    const std::string property = "foaf:mbox <";

    for (auto at = text.find (property); at != std::string::npos; at = text.find (property, at + 1))
    {
        const auto address = at + property.size();
        const auto end = text.find ('>', address);

        if (end == std::string::npos || text.compare (address, 7, "mailto:") == 0)
            continue;

        if (end == address)
        {
            // no address at all: leave the property out
            const auto lineStart = text.rfind ('\n', at);
            const auto lineEnd = text.find ('\n', end);
            const auto from = lineStart == std::string::npos ? 0 : lineStart;
            text.erase (from, (lineEnd == std::string::npos ? text.size() : lineEnd) - from);
            at = from;
            continue;
        }

        text.insert (address, "mailto:");
    }

    std::ofstream out (description, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();

    if (!out)
    {
        std::fprintf (stderr, "Cannot write %s\n", description.c_str());
        return false;
    }

    return true;
}
} // namespace

std::string readText (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return in ? buffer.str() : std::string();
}

bool writeText (const fs::path& file, const std::string& text)
{
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();

    if (!out)
        std::fprintf (stderr, "Cannot write %s\n", file.c_str());

    return static_cast<bool> (out);
}

// Replaces every occurrence; false when there was none, so a JUCE that writes otherwise is noticed.
bool replaceAll (std::string& text, const std::string& from, const std::string& to)
{
    bool found = false;

    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
    {
        text.replace (at, from.size(), to);
        found = true;
    }

    return found;
}

// Removes every line that holds the text.
void removeLinesWith (std::string& text, const std::string& what)
{
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what))
    {
        const auto lineStart = text.rfind ('\n', at);
        const auto from = lineStart == std::string::npos ? 0 : lineStart + 1;
        const auto lineEnd = text.find ('\n', at);
        text.erase (from, (lineEnd == std::string::npos ? text.size() : lineEnd + 1) - from);
    }
}

bool correctDescription (const fs::path& description)
{
    auto text = readText (description);

    if (text.empty())
    {
        std::fprintf (stderr, "Cannot read %s\n", description.c_str());
        return false;
    }

    if (!replaceAll (text, "\ta lv2:Plugin ;\n\tdoap:name",
                     "\ta lv2:DistortionPlugin , doap:Project ;\n\tdoap:name"))
    {
        std::fprintf (stderr, "%s: no plug-in class to correct\n", description.c_str());
        return false;
    }

    return writeText (description, text);
}

bool correctInterfaceDescription (const fs::path& description)
{
    auto text = readText (description);

    if (text.empty())
        return true; // a plug-in without an editor has none

    // Extension data: the idle interface, the options interface and resizing.
    replaceAll (text, "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;",
                "\t\topts:interface ,\n\t\tui:resize ;");
    // Optional features: the options themselves (the interface is extension data).
    replaceAll (text, "\t\topts:interface ,\n\t\topts:options ;", "\t\topts:options ;");
    return writeText (description, text);
}

// Leaves out the presets without a name: the programs they select do nothing.
bool correctManifest (const fs::path& manifest)
{
    auto text = readText (manifest);

    if (text.empty())
    {
        std::fprintf (stderr, "Cannot read %s\n", manifest.c_str());
        return false;
    }

    for (auto label = text.find ("\trdfs:label \"\" ;"); label != std::string::npos;
         label = text.find ("\trdfs:label \"\" ;"))
    {
        // The preset's block runs from its subject line to the blank line after it.
        const auto start = text.rfind ("\n<", label);
        const auto end = text.find ("\n\n", label);

        if (start == std::string::npos || text.find ("a pset:Preset", start) > label)
            break;

        text.erase (start + 1, (end == std::string::npos ? text.size() : end + 2) - (start + 1));
    }

    // The editor has the sizes it chooses itself: hosts that read only the manifest for the
    // interface's features (jalv.gtk3) otherwise give it a window the user sizes, which never
    // shrinks back when the editor does.
    if (!replaceAll (text, "\ta ui:X11UI ;\n", "\ta ui:X11UI ;\n\tlv2:optionalFeature ui:noUserResize ;\n"))
    {
        std::fprintf (stderr, "%s: no X11 interface to describe\n", manifest.c_str());
        return false;
    }

    // The programs' property is only there for those presets.
    if (text.find ("a pset:Preset") == std::string::npos)
    {
        removeLinesWith (text, "@prefix pset:");
        removeLinesWith (text, "@prefix state:");
        removeLinesWith (text, "@prefix xsd:");
    }

    return writeText (manifest, text);
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "Usage: %s <plug-in library inside its bundle>\n", argv[0]);
        return 1;
    }

    if (!prepareHome (SKORVATH_LV2_MANIFEST_HOME))
        return 1;

    if (const int result = runProgram (argv); result != 0)
        return result;

    const auto bundle = fs::path (argv[1]).parent_path();

    return makeMailboxAMailtoAddress (bundle / "dsp.ttl") && correctDescription (bundle / "dsp.ttl") &&
                   correctInterfaceDescription (bundle / "ui.ttl") &&
                   correctManifest (bundle / "manifest.ttl")
               ? 0
               : 1;
}
