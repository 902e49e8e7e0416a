// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the rules that read it, and the built program run as a
// child process with no display (help, version, errors, the three reports).
#include "recurring/RecurringFile.h"
#include "register/SideFile.h"
#include "shell/AppInfo.h"
#include "shell/CommandLine.h"
#include "register/RegisterDoc.h"
#include "reports/Reports.h"
#include "shell/Settings.h"
#include "shell/WindowSettings.h"
#include "TestSupport.h"
#include "support/AppError.h"
#include "support/SafeSave.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

#ifndef LB_PROGRAM
#error "LB_PROGRAM names the built program"
#endif

namespace {

// Checks two layers: ParseCommandLine is called in this process on argument lists, and the built
// program is started as a child whose exit code and two output streams are compared. For most
// reports the expected bytes come from MenuReport, which runs the report functions here on the
// same copied register, so both routes must agree byte for byte. The child inherits this process's
// environment, including XDG_CONFIG_HOME, so it reads the store that Store fills. Settings must
// therefore be stored before MenuReport or RunProgram is called. init gives each row a new folder,
// new fakes and a cleared store.
const QString kKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// The code stays -1, with both streams empty, when the child does not finish in time. The tests
// expect 0, 1 or 2, so -1 matches none of them.
struct TRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program with no display of any kind.
TRun RunProgram(const QStringList &args, const QString &workDir = QString())
{
    const TProgramRun r = RunProgramWithoutDisplay(QStringLiteral(LB_PROGRAM), args, workDir);
    return TRun{r.code, r.out, r.err};
}

// The path is read from the environment at each call, so it follows the temporary configuration.
// The file need not exist.
QString StoreFile()
{
    return QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Corvane/Ledgerbox.conf");
}

// The settings the window would start with, with "Key=Value" lines on top.
TSettings Settings(const QStringList &overrides = {})
{
    // The layers go on in order: defaults, then the store, then the overrides.
    TSettings s;
    s.AssignDefaults();
    // The loader fills a placement as well; it is not used here.
    TWindowPlacement placement;
    LoadWindowSettings(kKey, placement, s.List());
    // The line is split at its first "=". The value runs to the end of the line, so "TextWidth=80"
    // gives "TextWidth" and "80", and "A=b=c" would give "A" and "b=c".
    for (const QString &line : overrides)
        s.List().SetValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return s;
}

// Stores the defaults with "Key=Value" lines on top, as a closing window would.
void Store(const QStringList &lines)
{
    // The store is emptied first, so that it holds this row's settings and nothing left from
    // before.
    ClearStore();
    TSettings s;
    s.AssignDefaults();
    for (const QString &line : lines)
        s.List().SetValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    TWindowPlacement placement;
    // Saving takes a window placement too. The rectangle is an ordinary one that no test compares.
    placement.normalBounds = QRect(10, 10, 800, 600);
    QVERIFY(SaveWindowSettings(kKey, placement, s.List()));
}

// What lies in a folder: names and bytes.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover whose name starts with a dot would show up as a
    // difference. Subfolders are not entered. The map is sorted by name, so two snapshots compare
    // equal whatever order the folder is listed in.
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files.insert(fi.fileName(), ReadBytes(fi.filePath()));
    return files;
}

// Chooses the branch in MenuReport. The data tables carry it as an int, and
// reportsEqualTheMenusFiles casts it back.
enum class TRef { Summary, Detail, DetailByMonth, DetailByName, Text };

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parse_data();
    void parse();

    void helpVersionAndUsageErrors_data();
    void helpVersionAndUsageErrors();

    void reportsEqualTheMenusFiles_data();
    void reportsEqualTheMenusFiles();
    void workedExamples_data();
    void workedExamples();
    void outputFile();
    void oldSevenFieldRegister();

    void failures_data();
    void failures();

    void guideBesideTheProgram();
    void budgetReport();

    // --export
    void exportWritesTheDialogsBytes_data();
    void exportWritesTheDialogsBytes();
    void exportFailures();
    // --due FILE: the recurring entries due up to today, not in the register.
    void dueListsWhatIsDue();
    void dueFailures();

private:
    QString Register(const QString &fixture);
    // The bytes the menu command writes into its report file, for the register at path.
    QByteArray MenuReport(const QString &path, TRef ref, const QStringList &effective);

    // Owns the row's folder. Replacing the pointer deletes the old folder and all that is in it.
    std::unique_ptr<QTemporaryDir> FDir;
    // Gives the answers to questions asked in this process, such as the upgrade question for an
    // old register. It has no effect on the child.
    std::unique_ptr<FakePrompts> FPrompts;
    // Records the files that reports open. MenuReport takes the path of a detail or text report
    // from this list.
    std::unique_ptr<FakeShell> FShell;
};

void TestCommandLine::initTestCase()
{
    // This comes before everything else because init clears the store and workedExamples deletes
    // its file.
    UseTemporaryConfig();
    // A program that was not built fails here once, and Qt Test then skips the test functions
    // instead of failing in every row.
    QVERIFY(QFileInfo(QStringLiteral(LB_PROGRAM)).isExecutable());
}

void TestCommandLine::init()
{
    // The old fakes are destroyed before new ones are made. Assigning make_unique directly would
    // construct the new fake while the old one was still alive.
    FShell.reset();
    FPrompts.reset();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPrompts = std::make_unique<FakePrompts>();
    FShell = std::make_unique<FakeShell>();
    ClearStore();
}

QString TestCommandLine::Register(const QString &fixture)
{
    // Only the file name is kept, so "register/old-seven-fields.lb" becomes "old-seven-fields.lb"
    // directly in the test folder.
    const QString path = FDir->filePath(QFileInfo(fixture).fileName());
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    QFile::copy(Fixture(fixture), path);
    // A copy takes over the permissions of its source, which may be read-only. The owner gets
    // write access here.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Reads the store as it is at the time of the call, so Store must have run before. When a detail
// or text report returns false the result is "no report", which does not end in a line break as a
// real report does.
QByteArray TestCommandLine::MenuReport(const QString &path, TRef ref, const QStringList &effective)
{
    // As File, Open loads the register, then the menu command runs.
    TSettings settings = Settings();
    TRegisterDoc doc(settings);
    doc.LoadRegister(path);
    // These values replace stored ones: with TextWidth=120 in the store and "TextWidth=0" here,
    // the report runs with 0.
    for (const QString &line : effective)
        settings.List().SetValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    QString written;
    switch (ref) {
    case TRef::Summary:
        // The summary returns the path of its file. The other two return only success or failure,
        // and their path comes from the fake shell.
        written = CategorySummaryReport(doc.Table(), settings, nullptr);
        break;
    case TRef::Detail:
    case TRef::DetailByMonth:
    case TRef::DetailByName:
        // The two flags are by month and by name; for a plain detail report both are false.
        if (!CategoryDetailReport(doc.Table(), settings, ref == TRef::DetailByMonth, ref == TRef::DetailByName,
                                  nullptr))
            return "no report";
        written = FShell->openedFiles.last();
        break;
    case TRef::Text: {
        QVector<int> widths;
        int grid = 0;
        // The text report needs each column's width and their total. Two columns of 90 and 120
        // would give a grid of 210. The widths are read after the effective settings are applied.
        for (int c = 0; c < kRegisterCols; ++c) {
            widths.append(settings.GetColWidth(c));
            grid += widths.last();
        }
        if (!TextReport(doc.Table(), settings, widths, grid, nullptr))
            return "no report";
        written = FShell->openedFiles.last();
        break;
    }
    }
    const QByteArray bytes = ReadBytes(written);
    // The file is deleted once it has been read, so it cannot appear in a snapshot the caller
    // takes afterwards.
    QFile::remove(written);
    return bytes;
}

// --- Reading the command line ---------------------------------------------------

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");      // "%D/" stands for the test folder
    QTest::addColumn<QString>("message");   // the start of the message

    const int window = int(TRunMode::Window), report = int(TRunMode::Report), usage = int(TRunMode::UsageError);
    QTest::newRow("no argument") << QStringList{} << window << "" << "";
    QTest::newRow("a register") << QStringList{"%D/Home.lb"} << window << "%D/Home.lb" << "";
    QTest::newRow("a relative path") << QStringList{"Home.lb"} << window << "%D/Home.lb" << "";
    QTest::newRow("a missing file") << QStringList{"%D/Gone.lb"} << window << ""
                                    << "Cannot open %D/Gone.lb: the file does not exist.";
    QTest::newRow("a folder") << QStringList{"%D"} << window << "" << "Cannot open %D: it is a folder";
    QTest::newRow("two files") << QStringList{"%D/Home.lb", "%D/Home.lb"} << window << ""
                               << "Only one register can be opened at a time; 2 files were given.";
    QTest::newRow("Qt options pass") << QStringList{"-style", "fusion", "-reverse", "-stylesheet=a.qss",
                                                    "--platform", "offscreen", "%D/Home.lb"}
                                     << window << "%D/Home.lb" << "";
    QTest::newRow("help") << QStringList{"--help", "x"} << int(TRunMode::Help) << "" << "";
    QTest::newRow("-h") << QStringList{"-h"} << int(TRunMode::Help) << "" << "";
    QTest::newRow("version") << QStringList{"-v"} << int(TRunMode::Version) << "" << "";
    QTest::newRow("report") << QStringList{"--report", "text", "--width", "5", "Home.lb"} << report
                            << "%D/Home.lb" << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << usage << "" << "Unknown option 'bogus'.";
    QTest::newRow("missing value") << QStringList{"--report"} << usage << "" << "Missing value after '--report'.";
    QTest::newRow("unknown report") << QStringList{"--report", "pie", "Home.lb"} << usage << ""
                                    << "Unknown report \"pie\": use summary, detail or text.";
    QTest::newRow("report without file") << QStringList{"--report", "summary"} << usage << ""
                                         << "--report needs the register file";
    QTest::newRow("report of two files") << QStringList{"--report", "summary", "a.lb", "b.lb"} << usage << ""
                                         << "--report takes one register file; 2 were given.";
    QTest::newRow("option without report") << QStringList{"--by-month", "Home.lb"} << usage << ""
                                           << "--by-month is an option of --report.";
    QTest::newRow("detail option on summary") << QStringList{"--report", "summary", "--by-name", "Home.lb"} << usage
                                              << "" << "--by-name is not an option of the summary report.";
    QTest::newRow("text option on detail") << QStringList{"--report", "detail", "--width", "80", "Home.lb"} << usage
                                           << "" << "--width is not an option of the detail report.";
    QTest::newRow("bad date") << QStringList{"--report", "text", "--from", "2024-02-30", "Home.lb"} << usage << ""
                              << "--from wants a date as yyyy-mm-dd or \"-\", not \"2024-02-30\".";
    QTest::newRow("short date") << QStringList{"--report", "text", "--to", "2024-2-3", "Home.lb"} << usage << ""
                                << "--to wants a date";
    QTest::newRow("bad width") << QStringList{"--report", "text", "--width", "wide", "Home.lb"} << usage << ""
                               << "--width wants a number of characters or \"auto\", not \"wide\".";
    QTest::newRow("stack and no stack") << QStringList{"--report", "text", "--stack", "--no-stack", "Home.lb"}
                                        << usage << "" << "--stack and --no-stack cannot both be given.";

    // --export
    const int exportMode = int(TRunMode::Export);
    QTest::newRow("export") << QStringList{"--export", "qif", "--from", "2024-01-01", "--to", "-", "Home.lb"}
                            << exportMode << "%D/Home.lb" << "";
    QTest::newRow("export, capitals") << QStringList{"--export", "OFX", "Home.lb", "--output", "x.ofx"} << exportMode
                                      << "%D/Home.lb" << "";
    QTest::newRow("export of nothing") << QStringList{"--export", "csv"} << usage << ""
                                       << "--export needs the register file to export.";
    QTest::newRow("export of two files") << QStringList{"--export", "csv", "a.lb", "b.lb"} << usage << ""
                                         << "--export takes one register file; 2 were given.";
    QTest::newRow("export and report") << QStringList{"--export", "csv", "--report", "text", "a.lb"} << usage << ""
                                       << "--report is not an option of --export.";
    QTest::newRow("report option on export") << QStringList{"--export", "csv", "--width", "80", "a.lb"} << usage
                                             << "" << "--width is not an option of --export.";
    QTest::newRow("export, bad date") << QStringList{"--export", "csv", "--to", "2024-13-01", "a.lb"} << usage << ""
                                      << "--to wants a date as yyyy-mm-dd or \"-\", not \"2024-13-01\".";
    QTest::newRow("export, empty output") << QStringList{"--export", "csv", "--output", "", "a.lb"} << usage << ""
                                          << "--output wants the path of the exported file.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QString dir = FDir->path();
    // An empty file is enough, as the parser only needs the path to exist.
    WriteBytes(FDir->filePath(QStringLiteral("Home.lb")), QByteArray());
    for (QString &a : args)
        a.replace(QStringLiteral("%D"), dir);
    // The first argument is the program's name, as in argv.
    args.prepend(QStringLiteral("ledgerbox"));
    const QString cwd = QDir::currentPath();
    // The current folder is changed only around the call and put back before the first comparison.
    // A failed comparison returns at once and would otherwise leave later tests in a folder that
    // is then deleted.
    QDir::setCurrent(dir);
    const TCommandLine cl = ParseCommandLine(args);
    QDir::setCurrent(cwd);
    QCOMPARE(int(cl.mode), mode);
    QCOMPARE(cl.file, file.replace(QStringLiteral("%D"), dir));
    // Every string starts with an empty one, so the case of no message needs an exact comparison.
    if (message.isEmpty())
        QCOMPARE(cl.message, QString());
    else
        QVERIFY2(cl.message.startsWith(message.replace(QStringLiteral("%D"), dir)), qPrintable(cl.message));
}

// --- The program as a child process --------------------------------------------

void TestCommandLine::helpVersionAndUsageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");   // exact
    QTest::addColumn<QByteArray>("err");   // the start

    const QByteArray usage = UsageText().toUtf8();
    const QByteArray version = (VersionLine() + QLatin1Char('\n') + LicenceText() + QLatin1Char('\n')).toUtf8();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("-h with Qt options") << QStringList{"-style", "fusion", "-reverse", "-h"} << 0 << usage
                                        << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                    << QByteArray("ledgerbox: Unknown option 'bogus'.\nTry 'ledgerbox --help'.\n");
    QTest::newRow("unknown report") << QStringList{"--report", "pie", "x.lb"} << 2 << QByteArray()
                                    << QByteArray("ledgerbox: Unknown report \"pie\": use summary, detail or text.\n"
                                                  "Try 'ledgerbox --help'.\n");
    QTest::newRow("unknown export format") << QStringList{"--export", "xls", "x.lb"} << 2 << QByteArray()
                                           << QByteArray("ledgerbox: Unknown export format \"xls\": use csv, qif or "
                                                         "ofx.\nTry 'ledgerbox --help'.\n");
}

void TestCommandLine::helpVersionAndUsageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const TRun r = RunProgram(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.startsWith(err), r.err.constData());
    if (code == kExitUsage)
        QCOMPARE(r.err, err);   // one line naming the fault, one pointing at --help
    if (err.isEmpty())
        QCOMPARE(r.err, QByteArray());
    QVERIFY(VersionLine().startsWith(QLatin1String("Ledgerbox 4.5")));
    QVERIFY(LicenceText().contains(QLatin1String("GNU GPL version 3 or later")));
}

void TestCommandLine::reportsEqualTheMenusFiles_data()
{
    QTest::addColumn<QStringList>("args");        // the register's path is added at the end
    QTest::addColumn<QStringList>("stored");      // settings stored before the run
    QTest::addColumn<int>("ref");                 // the menu command to compare with
    // The child gets the stored settings plus its options; the menu's run gets the stored settings
    // plus this list. The list therefore has to spell out what the options should come to.
    QTest::addColumn<QStringList>("effective");   // what the options set, for the menu's run

    const QStringList none;
    QTest::newRow("summary") << QStringList{"--report", "summary"} << none << int(TRef::Summary) << none;
    // "--register" is a word of this table only. It is taken out, with its value, before the
    // program is started.
    QTest::newRow("summary without refunds")
        << QStringList{"--report", "summary", "--register", "Refund.lb"} << QStringList{"CategoryRefunds=0"}
        << int(TRef::Summary) << none;
    QTest::newRow("detail with refunds")
        << QStringList{"--report", "detail", "--register", "Refund.lb"} << QStringList{"CategoryRefunds=1"}
        << int(TRef::Detail) << none;
    QTest::newRow("detail") << QStringList{"--report", "detail"} << none << int(TRef::Detail) << none;
    QTest::newRow("detail by month") << QStringList{"--report", "detail", "--by-month"} << none
                                     << int(TRef::DetailByMonth) << none;
    QTest::newRow("detail by name") << QStringList{"--report", "detail", "--by-name"} << none
                                    << int(TRef::DetailByName) << none;
    QTest::newRow("text, stored auto fit") << QStringList{"--report", "text"} << none << int(TRef::Text) << none;
    // Nothing is listed as effective, because both runs read these values from the store.
    QTest::newRow("text, stored options")
        << QStringList{"--report", "text"}
        << QStringList{"TextWidth=100", "TextStack=0", "TextDate1=2024-01-05", "ColWidth3=150"} << int(TRef::Text)
        << none;
    QTest::newRow("text, fixed width at the factory widths")
        << QStringList{"--report", "text", "--width", "80"} << none << int(TRef::Text)
        << QStringList{"TextWidth=80"};
    // The width of 10 is raised to the minimum, so the menu's run is given 60. The stored column
    // widths must still count.
    QTest::newRow("text, width clamped and stored widths")
        << QStringList{"--report", "text", "--width", "10"} << QStringList{"ColWidth3=120", "ColWidth2=90"}
        << int(TRef::Text) << QStringList{"TextWidth=60"};
    // Each option beats its stored value: "auto" becomes a width of 0, "-" stays "-" as the open
    // end of the range, and --no-stack turns the stored 1 into 0.
    QTest::newRow("text, options over stored ones")
        << QStringList{"--report", "text", "--from", "2024-02-01", "--to", "-", "--width", "auto", "--no-stack"}
        << QStringList{"TextWidth=120", "TextStack=1", "TextDate1=2023-01-01", "TextDate2=2023-12-31"}
        << int(TRef::Text) << QStringList{"TextWidth=0", "TextStack=0", "TextDate1=2024-02-01", "TextDate2=-"};
    QTest::newRow("text, stacked, a range of one day")
        << QStringList{"--report", "text", "--stack", "--from", "2024-02-03", "--to", "2024-02-03"}
        << QStringList{"TextStack=0"} << int(TRef::Text)
        << QStringList{"TextStack=1", "TextDate1=2024-02-03", "TextDate2=2024-02-03"};
}

void TestCommandLine::reportsEqualTheMenusFiles()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, stored);
    QFETCH(int, ref);
    QFETCH(QStringList, effective);
    Store(stored);
    // "--register NAME" picks the fixture (Home.lb when not given).
    QString fixture = QStringLiteral("Home.lb");
    // For "--report summary --register Refund.lb" the index is 2. The name is taken from position
    // 3 and both are removed, which leaves "--report summary".
    if (const int i = int(args.indexOf(QStringLiteral("--register"))); i >= 0) {
        fixture = args.at(i + 1);
        args.remove(i, 2);
    }
    const QString path = Register(QStringLiteral("commandline/") + fixture);
    const QByteArray expected = MenuReport(path, TRef(ref), effective);
    // Catches an empty result or "no report" before it is used as the expected output.
    QVERIFY(expected.endsWith("\r\n"));

    // Both states are taken after MenuReport, so only changes made by the child can show up as
    // differences.
    const QByteArray storeBefore = ReadBytes(StoreFile());
    const auto folderBefore = Snapshot(FDir->path());
    const TRun r = RunProgram(args << path);
    // The error text is compared first, so a failing run shows its message and not just a
    // different exit code.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    // Nothing changes: not the register, no backup or report beside it, not the settings.
    QCOMPARE(Snapshot(FDir->path()), folderBefore);
    QCOMPARE(ReadBytes(StoreFile()), storeBefore);
}

void TestCommandLine::workedExamples_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("fixture");   // the register
    QTest::addColumn<QString>("expected");  // the report's worked example
    QTest::newRow("summary") << QStringList{"--report", "summary"} << "Summary.lb" << "summary_example.txt";
    QTest::newRow("detail by month") << QStringList{"--report", "detail", "--by-month"} << "Home.lb"
                                     << "detail_by_month.txt";
    QTest::newRow("detail by name") << QStringList{"--report", "detail", "--by-name"} << "Home.lb"
                                    << "detail_by_name.txt";
}

void TestCommandLine::workedExamples()
{
    QFETCH(QStringList, args);
    QFETCH(QString, fixture);
    QFETCH(QString, expected);
    const QString path = Register(QStringLiteral("commandline/") + fixture);
    // No store file is left, so the child has to work from its built-in defaults.
    QFile::remove(StoreFile());
    const TRun r = RunProgram(args << path);
    QCOMPARE(r.code, 0);
    // The expected bytes are a file kept with the tests. An error shared by the child and the
    // report functions in this process would be found here.
    QCOMPARE(r.out, ReadBytes(Fixture(QStringLiteral("reports/") + expected)));
    // With no settings stored, none are written either.
    QVERIFY(!QFileInfo::exists(StoreFile()));
}

void TestCommandLine::outputFile()
{
    const QString path = Register(QStringLiteral("commandline/Home.lb"));
    const QString out = FDir->filePath(QStringLiteral("summary.txt"));
    // The file already has content, which the report must replace, not extend.
    WriteBytes(out, "old");
    const TRun r = RunProgram({QStringLiteral("--report"), QStringLiteral("summary"), QStringLiteral("--output"), out,
                               path});
    QCOMPARE(r.code, 0);
    // With --output the report goes to the file alone and standard output stays empty.
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(ReadBytes(out), MenuReport(path, TRef::Summary, {}));
}

void TestCommandLine::oldSevenFieldRegister()
{
    // Converted in memory for the report; the file stays as it was.
    const QString path = Register(QStringLiteral("register/old-seven-fields.lb"));
    const QByteArray before = ReadBytes(path);
    // The answer has to be ready before MenuReport loads the register. The child must manage
    // without any question.
    FPrompts->answer(TModalResult::mrOk);   // the menu's run: the upgrade is accepted
    const QByteArray expected = MenuReport(path, TRef::Summary, {});
    const TRun r = RunProgram({QStringLiteral("--report"), QStringLiteral("summary"), path});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    // The bytes were read before both runs, so neither the accepted upgrade nor the child may have
    // written to the register.
    QCOMPARE(ReadBytes(path), before);
}

void TestCommandLine::failures_data()
{
    QTest::addColumn<QStringList>("args");   // %D: the test folder, %R: Home.lb in it
    // "%EQUALS" and "%WRITE" are markers, not messages. failures replaces them with the text of an
    // exception it provokes itself.
    QTest::addColumn<QString>("err");        // exact, %D replaced

    QTest::newRow("missing register") << QStringList{"--report", "summary", "%D/Gone.lb"}
                                      << "Cannot read %D/Gone.lb: No such file or directory\n";
    QTest::newRow("a folder") << QStringList{"--report", "text", "%D"} << "Cannot read %D: Is a directory\n";
    QTest::newRow("unreadable register") << QStringList{"--report", "detail", "%D/Locked.lb"}
                                         << "Cannot read %D/Locked.lb: Permission denied\n";
    QTest::newRow("no remainder category")
        << QStringList{"--report", "detail", "%D/NoRemainder.lb"}
        << "Missing remainder category on the following entry:\n2024-02-03 Fuel stop Food=20;Gas=5\n";
    QTest::newRow("= in a category") << QStringList{"--report", "detail", "--by-name", "%D/EqualsInCategory.lb"}
                                     << "%EQUALS\n";
    // These messages have no program name in front and no usage text after them, unlike usage
    // errors.
    QTest::newRow("output over the register") << QStringList{"--report", "summary", "--output", "%R", "%R"}
                                              << "Cannot write the report to %D/Home.lb: it is the register itself.\n";
    QTest::newRow("output into a missing folder")
        << QStringList{"--report", "summary", "--output", "%D/no/such/folder/r.txt", "%R"} << "%WRITE";
}

void TestCommandLine::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const QString dir = FDir->path();
    const QString home = Register(QStringLiteral("commandline/Home.lb"));
    Register(QStringLiteral("commandline/NoRemainder.lb"));
    const QString equals = Register(QStringLiteral("commandline/EqualsInCategory.lb"));
    const QString locked = FDir->filePath(QStringLiteral("Locked.lb"));
    QVERIFY(QFile::copy(home, locked));
    // An empty set of permissions takes reading away from the owner as well.
    QFile(locked).setPermissions(QFileDevice::Permissions());
    // File permissions do not stop root, so this one row could not fail as expected. The other
    // rows still run.
    if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("unreadable register") && geteuid() == 0)
        QSKIP("the superuser reads every file");

    // The text is taken from the exception, so the table need not repeat its wording. The flags
    // false and true match the --by-name in the row.
    if (err == QLatin1String("%EQUALS\n")) {
        // The message the window's error report shows.
        TSettings settings = Settings();
        TRegisterDoc doc(settings);
        doc.LoadRegister(equals);
        try {
            CategoryDetailReport(doc.Table(), settings, false, true, nullptr);
            QFAIL("no error");
        } catch (const EConvertError &e) {
            err = e.message() + QLatin1Char('\n');
        }
    } else if (err == QLatin1String("%WRITE")) {
        // Saving to the same path here gives the message the child should print. The content "x"
        // does not matter.
        try {
            SaveFileSafely(FDir->filePath(QStringLiteral("no/such/folder/r.txt")), "x");
            QFAIL("no error");
        } catch (const EFileError &e) {
            err = e.message() + QLatin1Char('\n');
        }
    }
    for (QString &a : args)
        a.replace(QStringLiteral("%R"), home).replace(QStringLiteral("%D"), dir);
    // Taken after all the copies are in place. A failed run must leave no partial report or
    // temporary file in the folder.
    const auto before = Snapshot(dir);
    const TRun r = RunProgram(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QByteArray());
    // The child's bytes are decoded in the local encoding. A message caught above already has the
    // real folder in it, so the replacement changes nothing there.
    QCOMPARE(QString::fromLocal8Bit(r.err), err.replace(QStringLiteral("%D"), dir));
    QCOMPARE(Snapshot(dir), before);
}

void TestCommandLine::guideBesideTheProgram()
{
    // The build places the guide where the program looks for it; the path
    // is found from the program's folder, not compiled in.
    const QString guide = UserGuidePath();
    QVERIFY2(QFileInfo(guide).isFile(), qPrintable(guide));
    QVERIFY(guide.endsWith(QLatin1String("/share/doc/ledgerbox/user-guide.html")));
    // Three steps up from the guide's folder must be the parent of the folder this test runs from.
    // For example, /x/share/doc/ledgerbox leads to /x, and so does /x/bin with one step up.
    // cleanPath resolves the ".." parts so that the strings can be compared.
    QCOMPARE(QDir::cleanPath(QFileInfo(guide).dir().absoluteFilePath(QStringLiteral("../../.."))),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
}

// --- --export -------------------------------------------------------------------

void TestCommandLine::exportWritesTheDialogsBytes_data()
{
    QTest::addColumn<QStringList>("args");   // the register's path is added at the end
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("csv") << QStringList{"--export", "csv"} << int(TExportFormat::Csv) << "" << "";
    QTest::newRow("qif from a date") << QStringList{"--export", "qif", "--from", "2024-01-09"}
                                     << int(TExportFormat::Qif) << "2024-01-09" << "";
    QTest::newRow("ofx up to a date") << QStringList{"--export", "ofx", "--from", "-", "--to", "2024-01-15"}
                                      << int(TExportFormat::Ofx) << "-" << "2024-01-15";
}

void TestCommandLine::exportWritesTheDialogsBytes()
{
    QFETCH(QStringList, args);
    QFETCH(int, format);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString path = Register(QStringLiteral("export/Small.lb"));
    // What the Export Register dialog writes: the same function over the
    // register as loaded.
    TSettings settings = Settings();
    TRegisterDoc doc(settings);
    doc.LoadRegister(path);
    TExportRequest request;
    request.format = TExportFormat(format);
    const QByteArray expected = ExportBytes(doc.Table(), EntriesInRange(doc.Table(), from, to), request, path);
    QVERIFY(!expected.isEmpty());
    const QByteArray registerBytes = ReadBytes(path);

    const TRun toStdout = RunProgram(args + QStringList{path});
    QCOMPARE(toStdout.code, 0);
    QCOMPARE(toStdout.err, QByteArray());
    QCOMPARE(toStdout.out, expected);

    const QString output = FDir->filePath(QStringLiteral("Out.export"));
    const TRun toFile = RunProgram(args + QStringList{QStringLiteral("--output"), output, path});
    QCOMPARE(toFile.code, 0);
    QCOMPARE(toFile.out, QByteArray());
    QCOMPARE(ReadBytes(output), expected);
    QCOMPARE(FileMode(output), 0600);             // as private as the register
    QCOMPARE(ReadBytes(path), registerBytes);     // which stays as it was
}

void TestCommandLine::exportFailures()
{
    const QString path = Register(QStringLiteral("export/Small.lb"));
    const TRun empty = RunProgram({"--export", "csv", "--from", "2030-01-01", path});
    QCOMPARE(empty.code, 1);
    QCOMPARE(empty.out, QByteArray());
    QCOMPARE(empty.err, QByteArray("No entries lie in the chosen range, so there is nothing to export.\n"));
    const TRun itself = RunProgram({"--export", "qif", "--output", path, path});
    QCOMPARE(itself.code, 1);
    QVERIFY2(itself.err.startsWith("Cannot export to "), itself.err.constData());
    QCOMPARE(ReadBytes(path), ReadBytes(Fixture(QStringLiteral("export/Small.lb"))));
    const TRun missing = RunProgram({"--export", "ofx", FDir->filePath(QStringLiteral("Gone.lb"))});
    QCOMPARE(missing.code, 1);
    QVERIFY2(missing.err.startsWith("Cannot "), missing.err.constData());
}

void TestCommandLine::dueListsWhatIsDue()
{
    // The child runs on the real clock: the dates are counted from today.
    const QDate today = QDate::currentDate();
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    const QString pay = today.addDays(-14).toString(Qt::ISODate);
    // Two weeks ago's pay is in the register already.
    WriteBytes(reg, "2020-01-01,,,Opening,,,100.00,100.00\r\n" + pay.toLatin1() + ",,,Pay,,,\"1,500.00\",\"1,600.00\"\r\n");
    TRecurringEntry rent;
    rent.description = QStringLiteral("Rent");
    rent.amount = 700 * 10000;
    rent.first = today.addDays(-40);
    rent.unit = TRepeatUnit::Days;
    rent.every = 30;
    TRecurringEntry wage = rent;
    wage.description = QStringLiteral("Pay");
    wage.amount = 1500 * 10000;
    wage.deposit = true;
    wage.first = today.addDays(-14);
    wage.unit = TRepeatUnit::Weeks;
    wage.every = 2;
    TRecurringEntry later = rent;
    later.description = QStringLiteral("Insurance");
    later.first = today.addDays(1);
    const QString side = TSideFile::PathFor(reg, QStringLiteral("recurring"));
    WriteBytes(side, RecurringFileText({rent, wage, later}).toUtf8());
    const QByteArray before = ReadBytes(side);

    const TRun r = RunProgram({QStringLiteral("--due"), reg});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    const QString expected = QStringLiteral("%1  Rent  payment 700.00  (overdue by 40 days)\n"
                                            "%2  Rent  payment 700.00  (overdue by 10 days)\n"
                                            "%3  Pay  deposit 1,500.00  (due)\n")
                                 .arg(today.addDays(-40).toString(Qt::ISODate),
                                      today.addDays(-10).toString(Qt::ISODate), today.toString(Qt::ISODate));
    QCOMPARE(QString::fromUtf8(r.out), expected);
    // Nothing is written.
    QCOMPARE(ReadBytes(side), before);

    // No recurring file: nothing due.
    QFile::remove(side);
    const TRun none = RunProgram({QStringLiteral("--due"), reg});
    QCOMPARE(none.code, 0);
    QCOMPARE(none.out, QByteArray());
}


void TestCommandLine::dueFailures()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Home.lb"));
    WriteBytes(reg, "2020-01-01,,,Opening,,,100.00,100.00\r\n");
    WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), "version=1\n[entry]\nrepeat=often\n");
    TRun r = RunProgram({QStringLiteral("--due"), reg});
    QCOMPARE(r.code, 1);
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QStringLiteral("Cannot read %1, line 3: the repeat is a number from 1 to 999 and days, weeks, "
                            "months or years, not \"often\".\n")
                 .arg(TSideFile::PathFor(reg, QStringLiteral("recurring"))));
    r = RunProgram({QStringLiteral("--due"), dir.filePath(QStringLiteral("None.lb"))});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("the file does not exist"));
    r = RunProgram({QStringLiteral("--due"), reg, QStringLiteral("--output"), QStringLiteral("x")});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.startsWith("ledgerbox: --output is not an option of --due."));
}

// The budget beside the register against its month, as the window copies
// it; a wrong month and a broken budget file end with their message.
void TestCommandLine::budgetReport()
{
    const QString path = FDir->filePath(QStringLiteral("Budget.lb"));
    WriteBytes(path, "2026-12-01,\" \",Food,Market,\" \",50.00,\" \",-50.00\r\n"
                     "2026-12-02,\" \",Food=20;Gas,Fuel,\" \",45.00,\" \",-95.00\r\n"
                     "2026-12-03,\" \",Food,Back,\" \",\" \",5.00,-90.00\r\n"
                     "2026-12-04,\" \",Salary,Pay,\" \",\" \",100.00,10.00\r\n"
                     "2026-11-04,\" \",\" \",Kiosk,\" \",3.00,\" \",7.00\r\n");
    const QString budget = FDir->filePath(QStringLiteral("Budget.budget"));
    WriteBytes(budget, "# by hand\nFood 100.00\nGas\t2026-12\t30\nRent\t2027-01\t700.00\n");
    TRun r = RunProgram({QStringLiteral("--report"), QStringLiteral("budget"), QStringLiteral("--month"),
                         QStringLiteral("2026-12"), path});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("Category\tBudget\tSpent\tLeft\n"
                               "Food\t100.00\t65.00\t35.00\n"
                               "Gas\t30.00\t25.00\t5.00\n"
                               "Other (no category)\t\t0.00\t\n"
                               "Total\t130.00\t90.00\t40.00\n"));
    r = RunProgram({QStringLiteral("--report=budget"), QStringLiteral("--month"), QStringLiteral("2026-13"), path});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.startsWith("ledgerbox: --month wants a month as yyyy-mm, not \"2026-13\".\n"));
    WriteBytes(budget, "Food\nGas 5\n");
    r = RunProgram({QStringLiteral("--report"), QStringLiteral("budget"), path});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, (QStringLiteral("Cannot read %1, line 1: a line holds a category and an amount, or a category, "
                                    "a month (yyyy-mm) and an amount\n").arg(budget)).toUtf8());
    QCOMPARE(r.out, QByteArray());
}

// Creates a QCoreApplication, so the test needs no display either, and applicationDirPath has the
// application object it depends on.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
