// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/BackgroundWork.h"
#include "support/AppError.h"
#include "support/Threads.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>

namespace {

constexpr int kProgressDelayMs = 300;

} // namespace

struct TBackgroundCommand::TState : public QObject {
    QWidget *owner = nullptr;
    QString what;
    QTimer later;
    bool due = false;                // the delay is over: the progress window belongs on screen
    QEventLoop *step = nullptr;      // the loop of the long step that runs
    bool cancellable = false;        // that step may be cancelled
    bool cancelled = false;
    QPointer<QProgressDialog> progress;

    // While a step runs no window can be closed. A window of the command
    // (a question, a message) takes the progress window's place.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && step) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::Show && progress && watched != progress && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            progress->hide();
        return QObject::eventFilter(watched, event);
    }

    QEventLoop::ProcessEventsFlags Flags() const
    {
        // Cancel takes clicks and keys; the progress window, modal, keeps
        // them from every other window.
        const bool takesInput = cancellable && !cancelled && progress && progress->isVisible();
        return takesInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    }

    void Cancel()
    {
        if (!cancellable || cancelled)
            return;
        cancelled = true;
        if (step)
            step->quit();   // input is kept out again
    }

    void ShowProgress()
    {
        if (!progress) {
            progress = new QProgressDialog(owner);
            progress->setWindowTitle(what);
            progress->setLabelText(what + QStringLiteral(": working..."));
            progress->setAccessibleName(what);
            progress->setRange(0, 0);  // no measure of how far: a busy bar
            progress->setCancelButton(nullptr);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->reset();  // shown here, never by itself
            connect(progress, &QProgressDialog::canceled, this, &TState::Cancel);
            connect(progress, &QDialog::rejected, this, &TState::Cancel);   // Escape
        }
        if (cancelled)
            return;
        progress->setCancelButtonText(cancellable ? QStringLiteral("Cancel") : QString());
        progress->show();
        if (cancellable && step)
            step->quit();   // the loop takes input for Cancel now
    }
};

TBackgroundCommand::TBackgroundCommand(QWidget *owner, const QString &what) : F(std::make_unique<TState>())
{
    F->owner = owner;
    F->what = what;
    F->later.setSingleShot(true);
    QObject::connect(&F->later, &QTimer::timeout, F.get(), [s = F.get()] {
        s->due = true;
        if (s->step)
            s->ShowProgress();
    });
    F->later.start(kProgressDelayMs);
    qApp->installEventFilter(F.get());
}

TBackgroundCommand::~TBackgroundCommand()
{
    qApp->removeEventFilter(F.get());
    F->later.stop();
    delete F->progress.data();
}

void TBackgroundCommand::Beside(const std::function<void()> &work, bool cancellable)
{
    const TReadingBeside reading;
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    auto task = RunBeside([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (task.wait_for(std::chrono::seconds(0)) == std::future_status::deferred) {
        task.get();  // no thread: the work runs here
    } else {
        F->step = &loop;
        F->cancellable = cancellable;
        if (F->due)
            F->ShowProgress();
        while (!done)
            loop.exec(F->Flags());
        task.get();
        F->step = nullptr;
        F->cancellable = false;
    }
    if (failure)
        std::rethrow_exception(failure);
    if (cancellable && F->cancelled)
        throw ECancelled();
}

void RunInBackground(QWidget *owner, const QString &what, const std::function<void()> &work)
{
    TBackgroundCommand command(owner, what);
    command.Beside(work);
}

void TBackgroundCommands::Begin(const QString &what)
{
    if (FDepth++ == 0)
        FCommand = std::make_unique<TBackgroundCommand>(FOwner, what);
}

void TBackgroundCommands::End()
{
    if (FDepth > 0 && --FDepth == 0)
        FCommand.reset();
}

void TBackgroundCommands::Beside(const std::function<void()> &work, bool cancellable)
{
    if (FCommand)
        FCommand->Beside(work, cancellable);
    else
        work();
}
