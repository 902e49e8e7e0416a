// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's command runner. Every menu item, button and grid
// gesture runs its command through it: a failure that the command does not
// handle itself is shown in one error box and the program carries on.
#include <QObject>
#include <functional>

class TCommandRunner {
public:
    // Runs each command through host->RunCommand(command).
    template <class Host>
    explicit TCommandRunner(Host *host)
        : FHost(host),
          FRun([](void *h, const std::function<void()> &command) { return static_cast<Host *>(h)->RunCommand(command); })
    {
    }

    // Runs the command; false when it failed.
    bool operator()(const std::function<void()> &command) const { return FRun(FHost, command); }

    // Runs (receiver->*handler)() as a command whenever sender emits signal.
    template <class Sender, class Signal, class Receiver>
    void Connect(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)()) const
    {
        QObject::connect(sender, signal, receiver, [run = *this, receiver, handler] {
            run([receiver, handler] { (receiver->*handler)(); });
        });
    }

private:
    void *FHost;
    bool (*FRun)(void *host, const std::function<void()> &command);
};
