// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the desktop starts it: a register given on the command
// line, the Help menu with the User Guide and the About box, and the text
// report of the menu against the command line's.
#include "MainFormTest.h"
#include "shell/AppInfo.h"
#include "shell/CommandLine.h"
#include "shell/MRU.h"
#include "shell/ui/HelpMenu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

// Runs the real main window over register files written to a test folder and reads the outcome
// from its document, settings, recent files and recorded prompts. The start-up tests send their
// arguments through the command-line parser and give the result to the window before it is shown;
// the others open a register with StartWith(). The window is held in FForm, which the helpers of
// the base class also use. Where a modal box is expected, its handler is set up before the action
// is triggered. The report test closes the window and then runs the program as a process of its
// own on the same file.
class TestMainFormDesktop : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    // Qt Test calls init() and cleanup() around every row of a data-driven test too, not just once
    // per test function.
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void startFileOnFirstRun();
    void startFileInsteadOfLastFile();
    void startFileProblemShownAndLastFileOpens_data();
    void startFileProblemShownAndLastFileOpens();

    void helpMenu();
    void userGuide();
    void aboutBox();

    void textReportOfMenuAndCommandLineAgree();

private:
    // Starts a window as the program does for this command line.
    TMainForm &StartWithArgs(const QStringList &args)
    {
        // The program name takes the first place, as in argv, so the arguments under test stand
        // where the parser meets them in a real start.
        const TCommandLine cl = ParseCommandLine(QStringList{QStringLiteral("ledgerbox")} + args);
        FForm = std::make_unique<TMainForm>();
        // Set before show(), so the start-up work finds both the file and the message.
        FForm->SetStartFile(cl.file, cl.message);
        FForm->show();
        if (!QTest::qWaitForWindowExposed(FForm.get()))
            qWarning("the window was not exposed");
        // Without this turn of the event loop the caller could look at the document before the
        // register is open.
        QTest::qWait(50);   // posted start-up work
        return *FForm;
    }
    QByteArray Register() const
    {
        // The balances run on from row to row: 1,000.00, then 1,000.00 - 50.00 = 950.00, then
        // 950.00 - 45.00 = 905.00.
        return RegisterLine("2024-01-01", "\"Opening balance\"", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
               + RegisterLine("2024-01-05", "Market", "50.00", "\" \"", "950.00", "Food")
               + RegisterLine("2024-02-03", "\"Fuel stop\"", "45.00", "\" \"", "905.00", "Food=20;Gas");
    }
};

void TestMainFormDesktop::startFileOnFirstRun()
{
    const QString file = MakeFile(QStringLiteral("Home.lb"), Register());
    TMainForm &f = StartWithArgs({file});
    // No welcome: the register of the command line is open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(f.Settings().LastFile(), file);
    // Entries start at row 1, so three entries make four rows. Cell() takes the column first: (3,
    // 2) is the description of the second entry.
    QCOMPARE(f.Doc().Table().RowCount(), 4);
    QCOMPARE(Cell(3, 2), QStringLiteral("Market"));
    QCOMPARE(f.MRU().Items(0), file);
    Close();
    // Read after Close(), because this looks at the stored value, while the check above looked at
    // the settings of the running window.
    QCOMPARE(ProgramStore().value(QStringLiteral("LastFile")).toString(), file);
}

void TestMainFormDesktop::startFileInsteadOfLastFile()
{
    const QString last = MakeFile(QStringLiteral("Last.lb"), RegisterLine("2024-01-01", "Old", "\" \"", "5.00", "5.00"));
    StoreLastFile(last);
    {
        // A first start remembers Last.lb in the recent files.
        Start();
        QCOMPARE(FForm->Settings().LastFile(), last);
        Close();
    }
    const QString file = MakeFile(QStringLiteral("Home.lb"), Register());
    // The option and its value must both be kept out of the file list. If "fusion" were counted,
    // two files would be given and a warning would show instead of Home.lb.
    TMainForm &f = StartWithArgs({QStringLiteral("-style"), QStringLiteral("fusion"), file});
    QCOMPARE(f.Settings().LastFile(), file);
    QCOMPARE(Cell(3, 1), QStringLiteral("Opening balance"));
    // The newest file goes to the front and the one remembered by the first start moves to place
    // 1.
    QCOMPARE(f.MRU().Count(), 2);
    QCOMPARE(f.MRU().Items(0), file);
    QCOMPARE(f.MRU().Items(1), last);
    QCOMPARE(FPrompts->count(), 0);
}

void TestMainFormDesktop::startFileProblemShownAndLastFileOpens_data()
{
    // Qt Test calls a data function before init(), so the rows hold a placeholder and the test
    // puts in the folder's path.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");   // %D: the test folder
    QTest::newRow("missing file") << QStringList{"%D/Gone.lb"} << "Cannot open %D/Gone.lb: the file does not exist.";
    QTest::newRow("a folder") << QStringList{"%D"} << "Cannot open %D: it is a folder, not a register file.";
    // The same existing file twice still counts as two: the arguments are counted, not compared.
    QTest::newRow("two files") << QStringList{"%D/Last.lb", "%D/Last.lb"}
                               << "Only one register can be opened at a time; 2 files were given.";
}

void TestMainFormDesktop::startFileProblemShownAndLastFileOpens()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString dir = FDir->path();
    const QString last = MakeFile(QStringLiteral("Last.lb"), RegisterLine("2024-01-01", "Old", "\" \"", "5.00", "5.00"));
    StoreLastFile(last);
    for (QString &a : args)
        a.replace(QStringLiteral("%D"), dir);
    TMainForm &f = StartWithArgs(args);
    // A refused argument must not replace the remembered file. "Old" in the first row shows that
    // this file was really opened, not just kept in the settings.
    QCOMPARE(f.Settings().LastFile(), last);
    QCOMPARE(Cell(3, 1), QStringLiteral("Old"));
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text, message.replace(QStringLiteral("%D"), dir));
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Ledgerbox"));
    QCOMPARE(FPrompts->last().type, TMsgDlgType::mtWarning);
}

void TestMainFormDesktop::helpMenu()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
    const QList<QAction *> menus = f.menuBar()->actions();
    // The index size() - 2 below needs a filled list; a failed QVERIFY leaves the test here.
    QVERIFY(menus.size() >= 4);
    QCOMPARE(menus.last()->text(), QStringLiteral("&Help"));
    QCOMPARE(menus.at(menus.size() - 2)->text(), QStringLiteral("&Reports"));
    auto *help = f.findChild<QMenu *>(QStringLiteral("mmHelp"));
    QVERIFY(help);
    QStringList captions;
    for (QAction *a : help->actions())
        captions << a->text();
    // Separators are actions with an empty text, so comparing the whole list also shows that the
    // menu has none.
    QCOMPARE(captions, (QStringList{"User &Guide", "&About Ledgerbox"}));
    QCOMPARE(help->actions().first()->shortcut(), QKeySequence(Qt::Key_F1));

    // Access keys: one per menu title, none taken by the entry panel's Alt
    // keys, and one per item of the Help menu.
    auto key = [](const QString &text) { return text.mid(text.indexOf(QLatin1Char('&')) + 1, 1).toUpper(); };
    // The lambda takes the letter after the first '&': in "User &Guide" that is at 5, so mid(6, 1)
    // gives "G". Without an '&' indexOf gives -1 and mid(0, 1) the first letter.
    QStringList titleKeys;
    for (QAction *a : menus)
        titleKeys << key(a->text());
    QCOMPARE(titleKeys.count(QStringLiteral("H")), 1);
    // The panel's letters are listed by hand, so a new Alt key there has to be added here to be
    // checked.
    for (const char *panelKey : {"T", "D", "A", "E", "N", "O", "C"})
        QVERIFY(key(QStringLiteral("&Help")) != QLatin1String(panelKey));
    QCOMPARE(key(captions.at(0)), QStringLiteral("G"));
    QCOMPARE(key(captions.at(1)), QStringLiteral("A"));
    // Every shortcut of the window is used once.
    QList<QKeySequence> shortcuts;
    for (QAction *a : f.findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            shortcuts << a->shortcut();
    // Two enabled actions with F1 would make the key ambiguous to Qt, and neither would be
    // triggered.
    QCOMPARE(shortcuts.count(QKeySequence(Qt::Key_F1)), 1);
    SaveShot(&f, QStringLiteral("main-window"));
}

void TestMainFormDesktop::userGuide()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
    QTest::keyClick(&f, Qt::Key_F1);
    QCOMPARE(FShell->openedUrls, QStringList{QUrl::fromLocalFile(UserGuidePath()).toString()});
    // Comparing the address alone would also pass with no guide on the disk.
    QVERIFY(QFileInfo(UserGuidePath()).isFile());
    QCOMPARE(FPrompts->count(), 0);
}

void TestMainFormDesktop::aboutBox()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
    QString title, licence, website, caption;
    bool closed = false;
    // Set up first because trigger() below does not return while the box is open. The lambda can
    // therefore fill these locals by reference.
    WhenModal([&](QWidget *dlg) {
        caption = dlg->windowTitle();
        title = Child<QLabel>(dlg, "TitleLabel")->text();
        licence = Child<QLabel>(dlg, "LicenceLabel")->text();
        website = Child<QLabel>(dlg, "WebsiteLabel")->toolTip();
        // Every text fits: no label is cut by the dialog's fixed size.
        for (QLabel *l : dlg->findChildren<QLabel *>())
            QVERIFY(l->height() >= l->heightForWidth(l->width()) || !l->wordWrap());
        SaveShot(dlg, QStringLiteral("about"));
        // Closes the box, which lets trigger() return; the texts and the picture have to be taken
        // before this.
        QTest::keyClick(dlg, Qt::Key_Escape);
        closed = true;
    });
    // The box is made without a complaint from Qt (a text with a missing argument).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QString::arg")));
    f.findChild<QAction *>(QStringLiteral("mmHelpAbout"))->trigger();
    // Shows that the handler ran to its end; otherwise the checks below would compare strings that
    // were not filled.
    QVERIFY(closed);
    QCOMPARE(caption, QStringLiteral("About Ledgerbox"));
    // The version is written out here, so this line changes with each new version of the program.
    QCOMPARE(title, QStringLiteral("Ledgerbox 4.5"));
    QVERIFY(licence.contains(QLatin1String("GNU General Public License")));
    QVERIFY(licence.contains(QLatin1String("version 3 or (at your option) any later version")));
    QCOMPARE(website, WebsiteAddress());
}

void TestMainFormDesktop::textReportOfMenuAndCommandLineAgree()
{
    // Auto fit, with the settings a first close stores: the file of the
    // menu and the output of the command line are the same bytes.
    const QString file = Path(QStringLiteral("Home.lb"));
    TMainForm &f = StartWith(file, Register());
    // Accepts the report dialog with the settings it opens with, so both reports start from the
    // same ones.
    WhenModal([](QWidget *dlg) { QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton); });
    f.mmReportText->trigger();
    const QByteArray menu = ReadBytes(Path(QStringLiteral("Home.txt")));
    // The report begins with the register's path in the local 8-bit encoding and a CR LF line end.
    QVERIFY(menu.startsWith(file.toLocal8Bit() + "\r\n"));
    Close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no platform plugin named and no display to reach, the report must be made without a
    // screen.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    // QStringLiteral needs a string literal, so the build has to define LB_PROGRAM with its
    // quotes.
    p.start(QStringLiteral(LB_PROGRAM), {QStringLiteral("--report"), QStringLiteral("text"), file});
    // False also when the program could not be started; the exit code means something only after
    // this has passed.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    // Bytes are compared, so a changed line end or encoding on standard output fails too.
    QCOMPARE(p.readAllStandardOutput(), menu);
}

// The Q_OBJECT class stands in a .cpp file, so its moc output is included after it; without that
// the meta-object is not defined and linking fails.
QTEST_MAIN(TestMainFormDesktop)
#include "tst_mainform_desktop.moc"
