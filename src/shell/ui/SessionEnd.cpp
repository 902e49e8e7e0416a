// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/SessionEnd.h"
#include "support/Threads.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler writes, the notifier reads. One for the process.
int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnEndSignal(int sig)
{
    // Only async-signal-safe calls here.
    const int saved = errno;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
    errno = saved;
}

} // namespace

TSessionEnd::TSessionEnd(QWidget *window, std::function<void()> quit) : FWindow(window), FQuit(std::move(quit))
{
    if (!FQuit)
        FQuit = [] { QCoreApplication::quit(); };
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
    }
    if (gPipe[0] >= 0) {
        FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
        struct sigaction sa = {};
        sa.sa_handler = OnEndSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (const int sig : kSignals)
            ::sigaction(sig, &sa, nullptr);
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { CommitData(); });
}

TSessionEnd::~TSessionEnd()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

void TSessionEnd::SignalArrived()
{
    char buf[64];
    while (::read(gPipe[0], buf, sizeof buf) > 0) {
    }
    End(0);
}

void TSessionEnd::CommitData()
{
    // Not inside the session manager's call: right after it.
    QTimer::singleShot(0, this, [this] { End(0); });
}

void TSessionEnd::End(int tries)
{
    if (!FWindow || (FEnding && tries == 0))
        return;
    // A command's long step beside the window (which takes no close) ends
    // first; the window then closes as usual.
    if (TReadingBeside::Any()) {
        QTimer::singleShot(50, this, [this, tries] { End(tries); });
        return;
    }
    FEnding = true;
    // A dialog or a menu that is open is closed first, as its Cancel; the
    // command that opened it then ends before the window closes.
    QWidget *open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if (open && tries < 100) {
        if (auto *dialog = qobject_cast<QDialog *>(open))
            dialog->reject();
        else
            open->close();
        QTimer::singleShot(20, this, [this, tries] { End(tries + 1); });
        return;
    }
    const bool closed = FWindow->close();
    FEnding = false;
    if (closed)
        FQuit();
}
