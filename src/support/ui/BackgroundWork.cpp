// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/BackgroundWork.h"
#include "support/Threads.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <exception>

namespace {

constexpr int kProgressDelayMs = 300;

// Refuses to close any window while the work runs.
class TNoClose : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void RunInBackground(QWidget *owner, const QString &what, const std::function<void()> &work)
{
    const TReadingBeside reading;
    QEventLoop loop;
    std::exception_ptr failure;
    auto task = RunBeside([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (task.wait_for(std::chrono::seconds(0)) == std::future_status::deferred) {
        task.get();  // no thread: the work runs here
    } else {
        TNoClose noClose;
        qApp->installEventFilter(&noClose);
        QProgressDialog progress(owner);
        progress.setWindowTitle(what);
        progress.setLabelText(what + QStringLiteral(": working..."));
        progress.setAccessibleName(what);
        progress.setRange(0, 0);  // no measure of how far: a busy bar
        progress.setCancelButton(nullptr);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        progress.reset();  // not shown before the delay
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, &progress, [&progress] { progress.show(); });
        later.start(kProgressDelayMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        task.get();
        later.stop();
        progress.hide();
        qApp->removeEventFilter(&noClose);
    }
    if (failure)
        std::rethrow_exception(failure);
}
