// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Import from the command line: a statement read as the preview reads it
// (the remembered CSV layout, the register's import rules) and whatever is
// not yet in the register appended, as the preview's Import does with every
// new transaction ticked: one save, under the register's lock and with the
// check for a change made on disk by another program.
#include <QString>

class QIODevice;
class TSettings;

struct TImportRequest {
    QString statement;  // the bank statement file
    QString registerPath;
    bool dryRun = false;  // show what would be added, change nothing
    QString account;      // of a file of several accounts, the one to import
};

// Prints one line per transaction to out (the register line it adds, or why
// it is left out), then a count, and returns 0; on a failure prints the
// message to err, changes nothing and returns 1. settings: the user's, never
// written.
int RunStatementImport(const TImportRequest &request, TSettings &settings, QIODevice &out, QIODevice &err);
