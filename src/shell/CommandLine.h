// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: which mode a run is in, the register it names,
// and the headless modes (help, version, the three reports on standard
// output), which need no display and never open a window.
#include "export/RegisterExport.h"

#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

enum class TRunMode {
    Window,      // the main window, optionally with a register to open
    Help,        // --help: the usage on standard output
    Version,     // --version: the version and the licence
    Report,      // --report KIND FILE: a report's bytes on standard output or --output
    UsageError,  // a wrong command line: the error and a pointer to --help on standard error
    Export,      // --export FORMAT FILE: the register as CSV, QIF or OFX on standard output or --output
    Due,         // --due FILE: the recurring entries due up to today, one a line
    Import,      // --import STATEMENT REGISTER: a bank statement appended to a register
};

enum class TReportKind { Summary, Detail, Text, Budget };

struct TCommandLine {
    TRunMode mode = TRunMode::Window;
    // Window: the register to open at start-up (absolute), empty for none.
    // Report: the register to report on (absolute).
    QString file;
    // Window: why the register given could not be opened (the window starts
    // as it would without it). UsageError: what is wrong.
    QString message;

    // Report options. Options left unset take the user's stored settings.
    TReportKind report = TReportKind::Summary;
    bool byMonth = false;
    bool byName = false;
    std::optional<QString> from;  // "-" (no bound) or "yyyy-mm-dd"
    std::optional<QString> to;
    std::optional<int> width;     // 0 = fit to the data, else 60 to 9999
    std::optional<bool> stack;
    QString output;               // empty: standard output

    // Export options (with file, from, to and output above).
    TExportFormat exportFormat = TExportFormat::Csv;

    // Import options (file is the register).
    QString statement;
    bool dryRun = false;
    QString account;
    // The budget report's month, "yyyy-mm"; unset: this month.
    std::optional<QString> month;
};

// Exit codes of the headless modes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the report could not be made
constexpr int kExitUsage = 2;    // a wrong command line

// The program's arguments as text (argv[0] first).
QStringList CommandLineArguments(int argc, char *argv[]);

// Reads the arguments (the program's name first). Qt's own options (-style,
// -platform, -display, -reverse, ...) are accepted and left to the
// application object. Needs no application object.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The text of --help.
QString UsageText();

// Runs a headless mode and returns the exit code. Needs a QCoreApplication
// (no GUI). The report reads the settings store, never writes it, and never
// changes the register or the recent-files list.
int RunHeadless(const TCommandLine &commandLine, QIODevice &out, QIODevice &err);
// The same on the process's standard output and standard error.
int RunHeadless(const TCommandLine &commandLine);
