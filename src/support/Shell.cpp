// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Shell.h"

namespace {
class NoShell final : public Shell {
public:
    bool OpenFile(const QString &, QObject *) override { return false; }
    bool OpenUrl(const QString &, QObject *) override { return false; }
};
NoShell noShell;
// Never null: it starts at noShell and setInstance maps nullptr back to it, so instance() may
// dereference it without a check.
Shell *current = &noShell;
} // namespace

Shell &Shell::instance() { return *current; }
void Shell::setInstance(Shell *shell) { current = shell ? shell : &noShell; }
