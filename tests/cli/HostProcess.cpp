/*
 * Runs a program as a child process and captures what it writes. The constructor sets up two
 * pipes, forks and executes; wait reads both pipes to their end, reaps the child and reports its
 * exit code or signal. In between, a caller can query or signal the child. A positive pid with
 * finished still false means a child not yet reaped, which the destructor kills and collects.
 */
#include "HostProcess.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

HostProcess::HostProcess (const juce::StringArray& args, const juce::File& workingFolder,
                          const juce::File& home)
{
    // Everything the child needs is made before fork: after it, only exec-safe calls.
    std::vector<std::string> argStrings, envStrings;
    for (const auto& a : args)
        argStrings.push_back (a.toStdString());
    // Both variables are dropped, since an inherited XDG_CONFIG_HOME would take precedence over
    // the configuration folder under the new HOME.
    for (char** e = environ; *e != nullptr; ++e)
    {
        const auto entry = juce::String (juce::CharPointer_UTF8 (*e));
        if (!entry.startsWith ("HOME=") && !entry.startsWith ("XDG_CONFIG_HOME="))
            envStrings.push_back (entry.toStdString());
    }
    envStrings.push_back ("HOME=" + home.getFullPathName().toStdString());

    // These arrays point into the strings above, which must not change from here on.
    std::vector<char*> argv, envp;
    for (auto& s : argStrings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    for (auto& s : envStrings)
        envp.push_back (s.data());
    envp.push_back (nullptr);
    const auto folder = workingFolder.getFullPathName().toStdString();

    int outFds[2], errFds[2];
    if (pipe (outFds) != 0 || pipe (errFds) != 0)
        return;

    pid = fork();
    if (pid == 0)
    {
        dup2 (outFds[1], STDOUT_FILENO);
        dup2 (errFds[1], STDERR_FILENO);
        close (outFds[0]);
        close (errFds[0]);
        close (outFds[1]);
        close (errFds[1]);
        if (chdir (folder.c_str()) != 0)
            _exit (127);
        // Returns only on failure; _exit then skips the exit handlers and buffered output copied
        // from the parent.
        execve (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    // While the parent held a write end, its reads would never see the end of the stream.
    close (outFds[1]);
    close (errFds[1]);
    outPipe = outFds[0];
    errPipe = errFds[0];
}

HostProcess::~HostProcess()
{
    if (pid > 0 && !finished)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
    for (int fd : {outPipe, errPipe})
        if (fd >= 0)
            close (fd);
}

void HostProcess::sendSignal (int signal)
{
    // Once reaped, the child's number may belong to another process, and kill treats 0 and -1 as
    // groups of processes.
    if (pid > 0 && !finished)
        kill (pid, signal);
}

bool HostProcess::handlesSignal (int signal) const
{
    // The caught signals are a hexadecimal mask on the "SigCgt:" line of its status.
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto mask = status.fromFirstOccurrenceOf ("SigCgt:", false, false)
                          .trim()
                          .upToFirstOccurrenceOf ("\n", false, false);
    // Signal n is bit n - 1: SIGINT, 2, is caught if the mask has 0x2. An unreadable status file
    // gives false.
    return pid > 0 && !finished && mask.isNotEmpty() && ((mask.getHexValue64() >> (signal - 1)) & 1) != 0;
}

HostRun HostProcess::wait (int timeoutMs)
{
    HostRun run;
    if (pid <= 0)
        return run;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    std::string out, err;
    // Both pipes are watched together, as a child blocked on a full one would never close the
    // other.
    pollfd fds[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
    int open = 2;
    while (open > 0)
    {
        int wait = -1;
        if (timeoutMs >= 0 && !run.timedOut)
        {
            wait = juce::jmax (0, (int)(deadline - juce::Time::getMillisecondCounterHiRes()));
            if (wait == 0)
            {
                // After the kill, the loop goes on without a limit to collect output still in the
                // pipes.
                run.timedOut = true;
                kill (pid, SIGKILL);
                wait = -1;
            }
        }
        if (poll (fds, 2, wait) < 0)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const auto n = read (fds[i].fd, buffer, sizeof (buffer));
            if (n <= 0)
            {
                // poll skips negative descriptors, so a finished stream is not reported again.
                fds[i].fd = -1;
                --open;
            }
            else
                (i == 0 ? out : err).append (buffer, (size_t)n);
        }
    }

    int status = 0;
    waitpid (pid, &status, 0);
    finished = true;
    if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        run.signal = WTERMSIG (status);

    // Decoded only when complete, as a 4096-byte read may split a character.
    run.out = juce::String::fromUTF8 (out.data(), (int)out.size());
    run.err = juce::String::fromUTF8 (err.data(), (int)err.size());
    run.output = run.out + run.err;
    return run;
}

HostRun HostProcess::run (const juce::StringArray& args, const juce::File& workingFolder,
                          const juce::File& home)
{
    HostProcess process (args, workingFolder, home);
    return process.wait();
}
