// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work of a command (a report, a sort over a large register) without a
// frozen window: the work runs on a thread beside the window's, which keeps
// painting meanwhile. Typing and clicks wait until the work is done (they
// are then delivered as usual), windows cannot be closed during it, and
// after 0.3 s a small progress window says what is being done. The work must
// only read what the window shows (the window changes nothing while it
// runs, as no command can start).
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// Runs work as described and returns when it is done; what work threw is
// thrown again here, on the window's thread. what names the command in the
// progress window ("Category Detail Report"). When no thread can be had, the
// work runs here, as before.
void RunInBackground(QWidget *owner, const QString &what, const std::function<void()> &work);

// A command whose long steps run beside the window one after the other,
// with short steps on the window's thread between them (those may change
// the table, so that the model's signals come from the window's thread).
// One progress window serves the whole command: shown during a long step
// once 0.3 s have passed since the command began, hidden while a question
// or a message of the command is open, gone when the command ends.
class TBackgroundCommand {
public:
    TBackgroundCommand(QWidget *owner, const QString &what);
    ~TBackgroundCommand();
    TBackgroundCommand(const TBackgroundCommand &) = delete;
    TBackgroundCommand &operator=(const TBackgroundCommand &) = delete;

    // Runs work beside the window's thread as RunInBackground does and
    // returns when it is done; what work threw is thrown again here.
    // cancellable: nothing has been written yet, so the progress window
    // offers Cancel (and Escape); when the user took it, ECancelled is
    // thrown here once the work is done.
    void Beside(const std::function<void()> &work, bool cancellable = false);

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// The long commands of one window, which may nest (an import recalculates
// and saves): the outermost names the progress window.
class TBackgroundCommands {
public:
    explicit TBackgroundCommands(QWidget *owner) : FOwner(owner) {}
    void Begin(const QString &what);
    void End();
    // A long step of the command begun (beside the window), or of none:
    // then the work runs here, as it always did.
    void Beside(const std::function<void()> &work, bool cancellable);

private:
    QWidget *FOwner;
    int FDepth = 0;
    std::unique_ptr<TBackgroundCommand> FCommand;
};
