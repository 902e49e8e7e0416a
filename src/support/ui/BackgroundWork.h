// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work of a command (a report over a large register) without a frozen
// window: the work runs on a thread beside the window's, which keeps
// painting meanwhile. Typing and clicks wait until the work is done (they are
// then delivered as usual), windows cannot be closed during it, and after
// 0.3 s a small progress window says what is being done. The work must only
// read what the window shows (the window changes nothing while it runs, as
// no command can start).
#include <QString>
#include <functional>

class QWidget;

// Runs work as described and returns when it is done; what work threw is
// thrown again here, on the window's thread. what names the command in the
// progress window ("Category Detail Report"). When no thread can be had, the
// work runs here, as before.
void RunInBackground(QWidget *owner, const QString &what, const std::function<void()> &work);
