// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end asked from outside: SIGTERM (logout, shutdown, "systemctl stop",
// kill), SIGHUP (the terminal closed), SIGINT (Ctrl+C) and the session
// manager's save request (QGuiApplication::commitDataRequest) each do what
// closing the main window does (recalculate and save a register with
// unsaved changes, store the settings), then quit.
//
// The signal handler only writes the signal's number into a pipe (the
// self-pipe pattern); a QSocketNotifier on the other end runs the close on
// the event loop, where a dialog that is open is closed first (as its
// Cancel), so that the close never runs inside another command.
#include <QObject>
#include <QPointer>
#include <functional>

class QSocketNotifier;
class QWidget;

class TSessionEnd : public QObject {
public:
    // quit: how the program ends once the window has closed (default:
    // QCoreApplication::quit).
    explicit TSessionEnd(QWidget *window, std::function<void()> quit = {});
    ~TSessionEnd() override;   // the signals' default handling comes back
    TSessionEnd(const TSessionEnd &) = delete;
    TSessionEnd &operator=(const TSessionEnd &) = delete;

    // What the session manager's save request runs.
    void CommitData();

private:
    void SignalArrived();
    // Closes the open dialogs, then the window; quits when it closed.
    void End(int tries);

    QPointer<QWidget> FWindow;
    std::function<void()> FQuit;
    QSocketNotifier *FNotifier = nullptr;
    bool FEnding = false;
};
