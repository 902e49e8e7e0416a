// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include "recurring/DueOccurrences.h"
#include "recurring/RecurringFile.h"
#include "import/CommandImport.h"
#include "budget/BudgetReport.h"
#include "register/RegisterDoc.h"
#include "register/SideFile.h"
#include "reports/Reports.h"
#include "shell/AppInfo.h"
#include "shell/Settings.h"
#include "shell/WindowSettings.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"
#include "support/TextFile.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// The settings store the window reads at start-up.
const QString kSettingsKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// Qt's own options, passed on to the application object: those taking a
// value, then the switches.
const char *const kQtValueOptions[] = {"style",      "stylesheet",         "platform",
                                       "platformpluginpath", "platformtheme", "plugin",
                                       "qmljsdebugger", "qwindowgeometry", "qwindowicon",
                                       "qwindowtitle", "session",          "display",
                                       "geometry",   "dialogs",            "fontengine"};
// These stand alone on the command line, so ParseCommandLine registers them without a value name.
// The difference matters: a value option registered as a switch would leave its value among the
// positional arguments, where it would be taken for a register file.
const char *const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Used in error messages, so that an empty or blank value typed by the user can still be seen.
QString Quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// "yyyy-mm-dd" naming a real day, or "-".
bool IsDateBound(const QString &text)
{
    if (text == QLatin1String("-"))
        return true;
    // Both tests must hold. "2024-02-30" has the ten characters but names no day of the calendar,
    // so it is refused by the second.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The register a window run opens, or why it opens none.
void CheckStartFile(const QString &file, TCommandLine &cl)
{
    // A relative name is resolved against the working folder, and the absolute form goes into both
    // the messages and cl.file.
    const QFileInfo info(file);
    const QString shown = info.absoluteFilePath();
    // The folder test comes first because a folder also exists and would otherwise pass as a file.
    // On either failure cl.file stays empty and the mode stays Window, so the run goes on with a
    // message to show.
    if (info.isDir())
        cl.message = QStringLiteral("Cannot open %1: it is a folder, not a register file.").arg(shown);
    else if (!info.exists())
        cl.message = QStringLiteral("Cannot open %1: the file does not exist.").arg(shown);
    else
        cl.file = shown;
}

// Builds the result from a fresh TCommandLine, so nothing parsed before the error was found
// travels along with it.
TCommandLine UsageError(const QString &message)
{
    TCommandLine cl;
    cl.mode = TRunMode::UsageError;
    cl.message = message;
    return cl;
}

// Messages of a headless run go to standard error. The only question that
// reading a register can ask, the upgrade of the older seven-field format,
// is answered with OK: the upgrade is made in memory and never written.
class TConsolePrompts : public Prompts {
public:
    // FPrevious takes the current instance in the initializer list, which runs before the body
    // installs this object. Reading it any later would make the object its own predecessor, and
    // the destructor would then restore a dead pointer.
    explicit TConsolePrompts(QIODevice &err) : FErr(err), FPrevious(&Prompts::instance())
    {
        Prompts::setInstance(this);
    }
    // Puts back the instance found at construction, so these objects must be destroyed in the
    // reverse order of their creation, as locals are.
    ~TConsolePrompts() override { Prompts::setInstance(FPrevious); }

    // Sorts calls by their buttons. A set of just OK is a message and is printed; any other set is
    // a question, which is answered at once with mrYes when its default button is Yes and with
    // mrOk otherwise, and nothing is printed for it.
    TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, QObject *owner, int helpContext,
                               const QString &helpFile) override
    {
        Q_UNUSED(caption) Q_UNUSED(type) Q_UNUSED(owner) Q_UNUSED(helpContext) Q_UNUSED(helpFile)
        if (buttons != TMsgDlgButtons(mbOK))
            return DefaultButton(buttons) == mbYes ? TModalResult::mrYes : TModalResult::mrOk;
        // The copy is needed because msg is const and its line ends are changed before printing.
        QString text = msg;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FErr.write((text + QLatin1Char('\n')).toLocal8Bit());
        return TModalResult::mrOk;
    }

private:
    // A reference, so the device must outlive this object.
    QIODevice &FErr;
    // Not owned; kept just to be handed back by the destructor.
    Prompts *FPrevious;
};

// --- The budget report ---------------------------------------------------------

// "--report budget" among the arguments (as two arguments or one with "=").
bool AsksForBudget(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if ((a == QLatin1String("--report") || a == QLatin1String("-report")) && i + 1 < arguments.size()
            && arguments.at(i + 1) == QLatin1String("budget"))
            return true;
        if (a == QLatin1String("--report=budget") || a == QLatin1String("-report=budget"))
            return true;
    }
    return false;
}

// ledgerbox --report budget [--month YYYY-MM] [--output PATH] FILE
TCommandLine ParseBudgetReport(const QStringList &arguments)
{
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("kind"));
    const QCommandLineOption month(QStringLiteral("month"), QString(), QStringLiteral("month"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("path"));
    p.addOptions({report, month, output});
    for (const char *name : kQtValueOptions)
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : kQtSwitches)
        p.addOption(QCommandLineOption(QString::fromLatin1(name)));
    if (!p.parse(arguments))
        return UsageError(p.errorText().contains(QLatin1String("Unknown option"))
                              ? p.errorText() + QStringLiteral(" The budget report takes --month and --output.")
                              : p.errorText());
    TCommandLine cl;
    cl.mode = TRunMode::Report;
    cl.report = TReportKind::Budget;
    const QStringList files = p.positionalArguments();
    if (files.isEmpty())
        return UsageError(QStringLiteral("--report needs the register file to report on."));
    if (files.size() > 1)
        return UsageError(QStringLiteral("--report takes one register file; %1 were given.").arg(files.size()));
    cl.file = QFileInfo(files.constFirst()).absoluteFilePath();
    if (p.isSet(month)) {
        const QString text = p.value(month);
        if (text.size() != 7 || !QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).isValid())
            return UsageError(QStringLiteral("--month wants a month as yyyy-mm, not %1.").arg(Quoted(text)));
        cl.month = text;
    }
    if (p.isSet(output)) {
        cl.output = p.value(output);
        if (cl.output.isEmpty())
            return UsageError(QStringLiteral("--output wants the path of the report file."));
    }
    return cl;
}

QByteArray BudgetBytes(const TCommandLine &cl, const TRegisterTable &table, const TSettings &settings)
{
    QDate month = ToQDate(Today());
    if (cl.month)
        month = QDate::fromString(*cl.month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return BudgetReportBytes(table, settings, cl.file, MonthIndexOf(month.year(), month.month()));
}

// The report's bytes, or none after a message on standard error.
std::optional<QByteArray> ReportBytes(const TCommandLine &cl, QIODevice &err)
{
    TSettings settings;
    settings.AssignDefaults();
    TWindowPlacement placement;
    LoadWindowSettings(kSettingsKey, placement, settings.List());   // reads only

    TConsolePrompts prompts(err);
    const QByteArray bytes = ReadFileBytes(cl.file);
    TRegisterDoc doc(settings);
    TRegisterTable table;
    bool upgraded = false;
    if (!doc.ReadRegisterBytes(cl.file, bytes, table, upgraded))
        return std::nullopt;
    settings.SetLastFile(cl.file);

    switch (cl.report) {
    case TReportKind::Summary:
        return CategorySummaryBytes(table, settings);
    case TReportKind::Detail:
        return CategoryDetailBytes(table, settings, cl.byMonth, cl.byName, nullptr);
    case TReportKind::Text:
        break;
    case TReportKind::Budget:
        return BudgetBytes(cl, table, settings);
    }
    // The bounds are kept as the texts the dialog stores ("-" or "yyyy-mm-dd").
    if (cl.from)
        settings.SetTextDate1Text(*cl.from);
    if (cl.to)
        settings.SetTextDate2Text(*cl.to);
    if (cl.width)
        settings.SetTextWidth(*cl.width);
    if (cl.stack)
        settings.SetTextStack(*cl.stack);
    // Without a window the grid is as wide as its columns at their stored widths.
    QVector<int> widths;
    int gridWidth = 0;
    for (int c = 0; c < kRegisterCols; ++c) {
        widths.append(settings.GetColWidth(c));
        gridWidth += widths.last();
    }
    return TextReportBytes(table, settings, widths, gridWidth);
}

int RunReport(const TCommandLine &cl, QIODevice &out, QIODevice &err)
{
    auto fail = [&](const QString &message) {
        err.write((message + QLatin1Char('\n')).toLocal8Bit());
        return kExitFailure;
    };
    try {
        if (!cl.output.isEmpty()) {
            const QFileInfo target(cl.output);
            if (target.exists() && target.canonicalFilePath() == QFileInfo(cl.file).canonicalFilePath())
                return fail(QStringLiteral("Cannot write the report to %1: it is the register itself.")
                                .arg(target.absoluteFilePath()));
        }
        const std::optional<QByteArray> bytes = ReportBytes(cl, err);
        if (!bytes)
            return kExitFailure;
        if (!cl.output.isEmpty()) {
            SaveFileSafely(cl.output, *bytes, cl.file);   // as private as the register
            return kExitOk;
        }
        if (out.write(*bytes) != bytes->size())
            return fail(QStringLiteral("Cannot write the report to standard output."));
        return kExitOk;
    } catch (const std::exception &) {
        // The program's own failures (a cancel included) and a failed
        // allocation end the run with their message; any other exception
        // goes on up.
        const TFailure failure = FailureOf();
        if (failure.kind == TFailureKind::Other)
            throw;
        return fail(failure.message);
    }
}

// Runs the work of a headless mode: a failure that ends it is written to
// err (its message, one line) and gives kExitFailure.
template <typename Fn>
int RunOrReport(QIODevice &err, Fn &&work)
{
    try {
        return work();
    } catch (const std::exception &) {
        const TFailure failure = FailureOf();
        if (failure.kind == TFailureKind::Other)
            throw;
        err.write((failure.message + QLatin1Char('\n')).toLocal8Bit());
        return kExitFailure;
    }
}

// Reads the register of a headless mode as a load reads it, its questions
// asked on err; false when one was declined. Throws when it cannot be read.
bool ReadHeadlessRegister(const QString &file, QIODevice &err, TRegisterTable &table)
{
    TSettings settings;
    settings.AssignDefaults();
    TRegisterDoc doc(settings);
    TConsolePrompts prompts(err);
    bool upgraded = false;
    return doc.ReadRegisterBytes(file, ReadFileBytes(file), table, upgraded);
}

// ---------------------------------------------------------------------------
// --export FORMAT [--from D] [--to D] [--output PATH] FILE

void AddExportOptions(QCommandLineParser &p)
{
    p.addOption(QCommandLineOption(QStringLiteral("export"), QString(), QStringLiteral("format")));
}

bool IsExportCommandLine(const QCommandLineParser &p) { return p.isSet(QStringLiteral("export")); }

TCommandLine ParseExportCommandLine(const QCommandLineParser &p)
{
    for (const char *other : {"report", "by-month", "by-name", "width", "stack", "no-stack"})
        if (p.isSet(QLatin1String(other)))
            return UsageError(QStringLiteral("--%1 is not an option of --export.").arg(QLatin1String(other)));
    TCommandLine cl;
    cl.mode = TRunMode::Export;
    const QString name = p.value(QStringLiteral("export"));
    const std::optional<TExportFormat> format = ExportFormatFromName(name);
    if (!format)
        return UsageError(QStringLiteral("Unknown export format %1: use csv, qif or ofx.").arg(Quoted(name)));
    cl.exportFormat = *format;
    const QStringList files = p.positionalArguments();
    if (files.isEmpty())
        return UsageError(QStringLiteral("--export needs the register file to export."));
    if (files.size() > 1)
        return UsageError(QStringLiteral("--export takes one register file; %1 were given.").arg(files.size()));
    cl.file = QFileInfo(files.constFirst()).absoluteFilePath();
    for (const auto &[option, bound] : {std::pair{"from", &cl.from}, std::pair{"to", &cl.to}}) {
        if (!p.isSet(QLatin1String(option)))
            continue;
        const QString text = p.value(QLatin1String(option));
        if (!IsDateBound(text))
            return UsageError(QStringLiteral("--%1 wants a date as yyyy-mm-dd or \"-\", not %2.")
                                  .arg(QLatin1String(option), Quoted(text)));
        *bound = text;
    }
    cl.output = p.value(QStringLiteral("output"));
    if (p.isSet(QStringLiteral("output")) && cl.output.isEmpty())
        return UsageError(QStringLiteral("--output wants the path of the exported file."));
    return cl;
}

// The bytes the Export Register dialog writes for the same format and dates
// (CSV with its defaults: commas, a decimal point, the Balance column).
int RunExport(const TCommandLine &cl, QIODevice &out, QIODevice &err)
{
    return RunOrReport(err, [&] {
        TRegisterTable table;
        if (!ReadHeadlessRegister(cl.file, err, table))
            return kExitFailure;
        TExportRequest request;
        request.format = cl.exportFormat;
        const std::vector<QByteArray> parts = ExportParts(table, EntriesInRange(table, cl.from.value_or(QString()),
                                                                              cl.to.value_or(QString())),
                                                          request, cl.file);
        if (!cl.output.isEmpty()) {
            WriteExportFile(cl.output, parts, cl.file);
        } else {
            for (const QByteArray &bytes : parts)
                if (out.write(bytes) != bytes.size())
                    throw AppError(QStringLiteral("Cannot write the export to standard output."));
        }
        return kExitOk;
    });
}

// --due FILE: the register and nothing else; no option of the reports.
TCommandLine DueCommandLine(const QCommandLineParser &p)
{
    for (const QString &name : p.optionNames()) {
        const QByteArray n = name.toLatin1();
        const bool qtOption = std::any_of(std::begin(kQtValueOptions), std::end(kQtValueOptions),
                                          [&](const char *o) { return n == o; })
                              || std::any_of(std::begin(kQtSwitches), std::end(kQtSwitches),
                                             [&](const char *o) { return n == o; });
        if (name != QLatin1String("due") && !qtOption)
            return UsageError(QStringLiteral("--%1 is not an option of --due.").arg(name));
    }
    if (!p.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("--due takes one register file; %1 were given.")
                              .arg(p.positionalArguments().size() + 1));
    TCommandLine cl;
    cl.mode = TRunMode::Due;
    cl.file = QFileInfo(p.value(QStringLiteral("due"))).absoluteFilePath();
    return cl;
}

// The occurrences due up to today that the register does not hold yet, one
// line each, oldest first. Reads only.
int RunDue(const TCommandLine &cl, QIODevice &out, QIODevice &err)
{
    return RunOrReport(err, [&] {
        if (!QFileInfo::exists(cl.file))
            throw EFileError(QStringLiteral("Cannot read %1: the file does not exist.").arg(cl.file));
        TRegisterTable table;
        if (!ReadHeadlessRegister(cl.file, err, table))
            return kExitFailure;
        TSideFile file(cl.file, QStringLiteral("recurring"));
        const std::vector<TRecurringEntry> entries = ParseRecurringFile(file.Read(), file);
        const QDate today = ToQDate(Today());
        const std::vector<TOccurrence> due = DueOccurrences(entries, today);
        const std::vector<bool> held = OccurrencesInRegister(table, entries, due);
        QByteArray text;
        for (size_t i = 0; i < due.size(); ++i)
            if (!held[i])
                text += (DueLine(entries[size_t(due[i].entry)], due[i], today) + QLatin1Char('\n')).toUtf8();
        if (out.write(text) != text.size()) {
            err.write("Cannot write to standard output.\n");
            return kExitFailure;
        }
        return kExitOk;
    });
}

// --import STATEMENT REGISTER [--dry-run] [--account NAME], read from the
// parsed arguments; nullopt when the run is no import.
std::optional<TCommandLine> ImportCommandLine(const QCommandLineParser &p)
{
    const bool import = p.isSet(QStringLiteral("import"));
    if (!import) {
        for (const char *o : {"dry-run", "account"})
            if (p.isSet(QString::fromLatin1(o)))
                return UsageError(QStringLiteral("--%1 is an option of --import.").arg(QLatin1String(o)));
        return std::nullopt;
    }
    if (p.isSet(QStringLiteral("report")))
        return UsageError(QStringLiteral("--import and --report cannot both be given."));
    for (const char *o : {"by-month", "by-name", "from", "to", "width", "stack", "no-stack", "output"})
        if (p.isSet(QString::fromLatin1(o)))
            return UsageError(QStringLiteral("--%1 is an option of --report.").arg(QLatin1String(o)));
    const QStringList files = p.positionalArguments();
    if (files.isEmpty())
        return UsageError(QStringLiteral("--import needs the register file to import into."));
    if (files.size() > 1)
        return UsageError(QStringLiteral("--import takes one register file; %1 were given.").arg(files.size()));
    TCommandLine cl;
    cl.mode = TRunMode::Import;
    cl.statement = QFileInfo(p.value(QStringLiteral("import"))).absoluteFilePath();
    cl.file = QFileInfo(files.constFirst()).absoluteFilePath();
    cl.dryRun = p.isSet(QStringLiteral("dry-run"));
    if (p.isSet(QStringLiteral("account"))) {
        cl.account = p.value(QStringLiteral("account")).trimmed();
        if (cl.account.isEmpty())
            return UsageError(QStringLiteral("--account wants the name of an account of the statement."));
    }
    return cl;
}

int RunImport(const TCommandLine &cl, QIODevice &out, QIODevice &err)
{
    TSettings settings;
    settings.AssignDefaults();
    TWindowPlacement placement;
    LoadWindowSettings(kSettingsKey, placement, settings.List());   // reads only
    TImportRequest request;
    request.statement = cl.statement;
    request.registerPath = cl.file;
    request.dryRun = cl.dryRun;
    request.account = cl.account;
    return RunStatementImport(request, settings, out, err);
}

} // namespace

QStringList CommandLineArguments(int argc, char *argv[])
{
    // The arguments arrive as bytes in the encoding of the user's locale and are decoded as such,
    // so a file name with accented letters keeps its meaning.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("kind"));
    const QCommandLineOption byMonth(QStringLiteral("by-month"));
    const QCommandLineOption byName(QStringLiteral("by-name"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("date"));
    const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("n"));
    const QCommandLineOption stack(QStringLiteral("stack"));
    const QCommandLineOption noStack(QStringLiteral("no-stack"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("path"));
    p.addOptions({help, version, report, byMonth, byName, from, to, width, stack, noStack, output});
    AddExportOptions(p);
    for (const char *name : kQtValueOptions)
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : kQtSwitches)
        p.addOption(QCommandLineOption(QString::fromLatin1(name)));
    // --due FILE (recurring entries).
    p.addOption(QCommandLineOption(QStringLiteral("due"), QString(), QStringLiteral("register")));
    p.addOptions({QCommandLineOption(QStringLiteral("import"), QString(), QStringLiteral("statement")),
                  QCommandLineOption(QStringLiteral("dry-run")),
                  QCommandLineOption(QStringLiteral("account"), QString(), QStringLiteral("name"))});

    if (AsksForBudget(arguments) && !arguments.contains(QStringLiteral("--help")) && !arguments.contains(QStringLiteral("-h")))
        return ParseBudgetReport(arguments);
    if (!p.parse(arguments))
        return UsageError(p.errorText());

    TCommandLine cl;
    if (p.isSet(help)) {
        cl.mode = TRunMode::Help;
        return cl;
    }
    if (p.isSet(version)) {
        cl.mode = TRunMode::Version;
        return cl;
    }
    if (p.isSet(QStringLiteral("due")))
        return DueCommandLine(p);
    if (std::optional<TCommandLine> import = ImportCommandLine(p))
        return *import;
    const QStringList files = p.positionalArguments();
    if (IsExportCommandLine(p))
        return ParseExportCommandLine(p);

    if (!p.isSet(report)) {
        for (const QCommandLineOption *o : {&byMonth, &byName, &from, &to, &width, &stack, &noStack, &output})
            if (p.isSet(*o))
                return UsageError(QStringLiteral("--%1 is an option of --report.").arg(o->names().constFirst()));
        if (files.size() > 1)
            cl.message = QStringLiteral("Only one register can be opened at a time; %1 files were given.")
                             .arg(files.size());
        else if (files.size() == 1)
            CheckStartFile(files.constFirst(), cl);
        return cl;
    }

    cl.mode = TRunMode::Report;
    const QString kind = p.value(report);
    if (kind == QLatin1String("summary"))
        cl.report = TReportKind::Summary;
    else if (kind == QLatin1String("detail"))
        cl.report = TReportKind::Detail;
    else if (kind == QLatin1String("text"))
        cl.report = TReportKind::Text;
    else
        return UsageError(QStringLiteral("Unknown report %1: use summary, detail or text.").arg(Quoted(kind)));

    const char *kindName = cl.report == TReportKind::Detail ? "detail" : cl.report == TReportKind::Text ? "text" : "summary";
    auto onlyFor = [&](const QCommandLineOption &o, TReportKind k) -> std::optional<TCommandLine> {
        if (p.isSet(o) && cl.report != k)
            return UsageError(QStringLiteral("--%1 is not an option of the %2 report.")
                                  .arg(o.names().constFirst(), QLatin1String(kindName)));
        return std::nullopt;
    };
    for (const QCommandLineOption *o : {&byMonth, &byName})
        if (auto e = onlyFor(*o, TReportKind::Detail))
            return *e;
    for (const QCommandLineOption *o : {&from, &to, &width, &stack, &noStack})
        if (auto e = onlyFor(*o, TReportKind::Text))
            return *e;

    if (files.isEmpty())
        return UsageError(QStringLiteral("--report needs the register file to report on."));
    if (files.size() > 1)
        return UsageError(QStringLiteral("--report takes one register file; %1 were given.").arg(files.size()));
    cl.file = QFileInfo(files.constFirst()).absoluteFilePath();

    cl.byMonth = p.isSet(byMonth);
    cl.byName = p.isSet(byName);
    for (const auto &[option, bound] : {std::pair{&from, &cl.from}, std::pair{&to, &cl.to}}) {
        if (!p.isSet(*option))
            continue;
        const QString text = p.value(*option);
        if (!IsDateBound(text))
            return UsageError(QStringLiteral("--%1 wants a date as yyyy-mm-dd or \"-\", not %2.")
                                  .arg(option->names().constFirst(), Quoted(text)));
        *bound = text;
    }
    if (p.isSet(width)) {
        const QString text = p.value(width);
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            cl.width = 0;
        else if (ok)
            cl.width = int(qBound(qlonglong(60), n, qlonglong(9999)));
        else
            return UsageError(QStringLiteral("--width wants a number of characters or \"auto\", not %1.")
                                  .arg(Quoted(text)));
    }
    if (p.isSet(stack) && p.isSet(noStack))
        return UsageError(QStringLiteral("--stack and --no-stack cannot both be given."));
    if (p.isSet(stack))
        cl.stack = true;
    else if (p.isSet(noStack))
        cl.stack = false;
    if (p.isSet(output)) {
        cl.output = p.value(output);
        if (cl.output.isEmpty())
            return UsageError(QStringLiteral("--output wants the path of the report file."));
    }
    return cl;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: ledgerbox [FILE]\n"
        "  or:  ledgerbox --report summary [--output PATH] FILE\n"
        "  or:  ledgerbox --report detail [--by-month] [--by-name] [--output PATH] FILE\n"
        "  or:  ledgerbox --report text [--from DATE|-] [--to DATE|-] [--width N|auto]\n"
        "                 [--stack|--no-stack] [--output PATH] FILE\n"
        "  or:  ledgerbox --export csv|qif|ofx [--from DATE|-] [--to DATE|-]\n"
        "                 [--output PATH] FILE\n"
        "  or:  ledgerbox --due FILE\n"
        "  or:  ledgerbox --import STATEMENT [--dry-run] [--account NAME] FILE\n"
        "  or:  ledgerbox --report budget [--month YYYY-MM] [--output PATH] FILE\n"
        "\n"
        "Keeps a personal check register. With FILE, opens that register instead of the\n"
        "last one used.\n"
        "\n"
        "Options:\n"
        "  -h, --help           show this help and exit\n"
        "  -v, --version        show the version and the licence and exit\n"
        "  --report KIND        write a report of FILE to standard output and exit,\n"
        "                       without a window; KIND is summary, detail or text\n"
        "  --by-month           detail: group the categories by month\n"
        "  --by-name            detail: sort each category's entries by description\n"
        "  --from DATE|-        text: the first date (yyyy-mm-dd); \"-\" for no start\n"
        "  --to DATE|-          text: the last date; \"-\" for no end\n"
        "  --width N|auto       text: the line width in characters (60 to 9999), or\n"
        "                       \"auto\" to fit the columns to the data\n"
        "  --stack, --no-stack  text: put the parts of a multi-category entry on lines\n"
        "                       of their own, or not\n"
        "  --export FORMAT      write the entries of FILE as csv, qif or ofx to standard\n"
        "                       output and exit, without a window; --from and --to\n"
        "                       limit them to those dates\n"
        "  --output PATH        write the report or the export to PATH instead of\n"
        "                       standard output\n"
        "  --due FILE           list the recurring entries of FILE due up to today and\n"
        "                       not entered yet, one a line, and exit\n"
        "  --import STATEMENT   add the transactions of a bank statement (QIF, OFX or CSV)\n"
        "                       that are not yet in register FILE, without a window, as\n"
        "                       File > Import does with every new transaction ticked;\n"
        "                       prints each transaction's line and a count\n"
        "  --dry-run            import: print the same, change nothing\n"
        "  --account NAME       import: of a statement of several accounts, the one to add\n"
        "  --month YYYY-MM      budget: the month to show (this month when not given);\n"
        "                       the budget is read from the file beside FILE\n"
        "\n"
        "A report takes what its options do not set from the preferences (such as\n"
        "Category Refunds and the last choices of Ledgerbox to Text). It reads the\n"
        "register and changes nothing. Qt's own options, such as -style and -platform,\n"
        "are accepted.\n"
        "\n"
        "Exit status: 0 on success, 1 when the report or the export cannot be made (or\n"
        "the statement cannot be read or imported; nothing is then changed), 2 for a\n"
        "wrong command line.\n");
}

int RunHeadless(const TCommandLine &cl, QIODevice &out, QIODevice &err)
{
    switch (cl.mode) {
    case TRunMode::Help:
        out.write(UsageText().toLocal8Bit());
        return kExitOk;
    case TRunMode::Version:
        out.write((VersionLine() + QLatin1Char('\n') + LicenceText() + QLatin1Char('\n')).toLocal8Bit());
        return kExitOk;
    case TRunMode::UsageError:
        err.write((QStringLiteral("ledgerbox: ") + cl.message + QStringLiteral("\nTry 'ledgerbox --help'.\n")).toLocal8Bit());
        return kExitUsage;
    case TRunMode::Export:
        return RunExport(cl, out, err);
    case TRunMode::Report:
        return RunReport(cl, out, err);
    case TRunMode::Due:
        return RunDue(cl, out, err);
    case TRunMode::Import:
        return RunImport(cl, out, err);
    case TRunMode::Window:
        break;
    }
    return kExitUsage;
}

int RunHeadless(const TCommandLine &cl)
{
    // A QFile opened on an existing stream does not close that stream when it is destroyed, so
    // stdout and stderr stay usable after the return. Unbuffered keeps QFile from holding bytes
    // back, so RunReport sees a failed write in the returned count.
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunHeadless(cl, out, err);
}
