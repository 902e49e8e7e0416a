// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing a user does, no odd file content and no other program makes the
// main window silently overwrite, garble or expose a register's entries.
#include "MainFormTest.h"
#include "register/RegisterLock.h"
#include "register/RegisterModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Every cell of every entry row, for comparing a register before and after.
QStringList AllCells(const TRegisterTable &t)
{
    // The list runs row by row: cell c of row r lands at (r - 1) * kRegisterCols + c. Equal lists
    // therefore mean equal cells in equal places and an equal number of rows.
    QStringList cells;
    // Row 0 is the heading, so entries start at 1. A register with two entries has RowCount() 3
    // and gives rows 1 and 2.
    for (int r = 1; r < t.RowCount(); ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            cells.append(t.Cell(c, r));
    return cells;
}

// Arguments after the description are payment, deposit and balance, with the category last and
// optional. Blank fields and amounts with a comma bring their own quotes, because a bare comma
// would split the field. The balances follow from the amounts: 1,000.00, then 1,000.00 - 12.00 =
// 988.00. Rows added by the tests mostly go on from there.
const QByteArray kHome = RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
                         + RegisterLine("2026-03-02", "Market", "12.00", "\" \"", "988.00", "Food");

// Types an entry into the panel and presses Enter.
void EnterThroughPanel(TMainForm &f, const QString &desc, const QString &amount = QStringLiteral("5.00"))
{
    // Sets these two boxes and leaves the rest of the panel as it is. The click adds the entry and
    // also saves the register, so callers can look for the text in the file straight away, or for
    // the question that held the save back.
    f.DescEdit->setText(desc);
    f.AmountEdit->setText(amount);
    QTest::mouseClick(f.btnEnter, Qt::LeftButton);
}

// The window becomes active again (the question, if any, comes right after).
void Activate(TMainForm &f)
{
    // sendEvent() delivers at once and does not take ownership, so an event on the stack will do.
    // The short wait then lets work run that the window put off until after the event.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f, &activate);
    QTest::qWait(20);
}

// A process id that no longer runs.
qint64 DeadPid()
{
    // Starts a short program and waits for its end. Qt reports process id 0 for a process that is
    // not running, and then the fallback is returned: 0x7ffffff0 is 2147483632, far above the
    // 4194304 that Linux allows as its highest limit for process ids.
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 0x7ffffff0;
}

} // namespace

class TestMainFormSafety : public TMainFormTest {
    Q_OBJECT

    QString CopyFound(const QString &name)
    {
        // Tests save into the register, so they work on a copy in the test folder and leave the
        // fixture as it is. QFile::copy() takes over the source's permissions; a read-only fixture
        // would give a read-only copy, hence the explicit owner rights.
        const QString to = Path(name);
        QFile::copy(Fixture(QStringLiteral("found/") + name), to);
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // The registers that once lost data read back exactly after a save and
    // a fresh start, and after a second save.
    void foundRegistersReadBackAfterASave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleteLast");
        QTest::addColumn<QString>("firstCell");
        QTest::newRow("utf-16 le look-alike") << "mark-like-utf16le.lb" << false << QStringLiteral("\u00ff\u00feNote");
        QTest::newRow("utf-16 be look-alike") << "mark-like-utf16be.lb" << false << QStringLiteral("\u00fe\u00ff");
        QTest::newRow("utf-8 look-alike") << "mark-like-utf8.lb" << false << QStringLiteral("\u00ef\u00bb\u00bfx");
        QTest::newRow("1252 after deleting Caf\u00e9") << "encoding-flip.lb" << true << QStringLiteral("2024-01-01");
    }
    void foundRegistersReadBackAfterASave()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleteLast);
        QFETCH(QString, firstCell);
        const QString file = CopyFound(name);
        StoreLastFile(file);
        TMainForm &f = Start();
        QCOMPARE(f.Doc().Table().Cell(colDate, 1), firstCell);
        if (deleteLast) {
            QCOMPARE(Cell(colDesc, 2), QStringLiteral("Caf\u00e9"));
            f.Doc().Table().SetCurrent(2, colDesc);
            FPrompts->answer(TModalResult::mrYes);
            f.pmgDelete->trigger();  // saves
            QCOMPARE(f.Doc().Table().RowCount(), 2);
        } else {
            f.mmDataRecalc->trigger();  // saves
        }
        QVERIFY(!f.Doc().Dirty());
        const QStringList before = AllCells(f.Doc().Table());
        Close();
        for (int round = 0; round < 2; ++round) {
            TMainForm &again = Start();
            QCOMPARE(AllCells(again.Doc().Table()), before);
            again.mmDataRecalc->trigger();
            Close();
        }
        if (deleteLast)
            QVERIFY(before.contains(QStringLiteral("M\u00c3\u00a9nage")));
        QCOMPARE(FPrompts->count(), deleteLast ? 1 : 0);
    }

    // Two windows on one register: the second asks before opening it.
    void secondWindowOnOneRegister_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("No changes nothing") << "no";
        QTest::newRow("No keeps the open register") << "no, other open";
        QTest::newRow("Yes opens it; the save asks before overwriting") << "yes";
    }
    void secondWindowOnOneRegister()
    {
        QFETCH(QString, answer);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &a = StartWith(file, kHome);
        QVERIFY(a.Doc().HoldsLock());
        QVERIFY(QFile::exists(TRegisterLock::LockPathFor(file)));

        const QString other = MakeFile(QStringLiteral("Other.lb"), RegisterLine("2026-01-01", "Other", "1.00", "\" \"", "-1.00"));
        if (answer.contains(QLatin1String("other")))
            StoreLastFile(other);
        TMainForm b;
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        if (answer.contains(QLatin1String("other"))) {
            QCOMPARE(b.Settings().LastFile(), other);
            FDialogs->answers << file;
            FPrompts->answer(TModalResult::mrNo);
            b.mmFileOpen->trigger();
        } else {
            // Answered at start-up: the script runs out, so the question got No...
            if (answer == QLatin1String("yes")) {
                b.Settings().SetLastFile(file);
                FPrompts->clear();
                FPrompts->answer(TModalResult::mrYes);  // reload
                FPrompts->answer(TModalResult::mrYes);  // open it anyway
                b.mmFileReload->trigger();  // not open here yet: a fresh load, which asks
            }
        }
        // The question names the file and the holder, this process on this host.
        const auto question = std::find_if(FPrompts->messages.begin(), FPrompts->messages.end(),
                                           [](const FakePrompts::Message &m) { return m.caption == QStringLiteral("Register in Use"); });
        QVERIFY(question != FPrompts->messages.end());
        QVERIFY(question->text.startsWith(file + QStringLiteral("\r\n")));
        QVERIFY(question->text.contains(QStringLiteral("process %1 on %2").arg(QCoreApplication::applicationPid()).arg(QSysInfo::machineHostName())));
        QCOMPARE(question->type, TMsgDlgType::mtConfirmation);
        QVERIFY(a.Doc().HoldsLock());

        if (answer == QLatin1String("no")) {
            // No register is open in B (the status bar and the title say so).
            QCOMPARE(b.Settings().LastFile(), QString());
            QVERIFY(!b.Doc().IsOpen());
            QCOMPARE(b.StatusText(), QStringLiteral("No register is open. Use File > Open or File > New."));
            QCOMPARE(b.Doc().Table().RowCount(), 2);
            QCOMPARE(b.Doc().Table().Cell(colDesc, 1), QString());
            QVERIFY(!b.Doc().Dirty());
            QVERIFY(!b.Doc().HoldsLock());
        } else if (answer.contains(QLatin1String("other"))) {
            QCOMPARE(b.Settings().LastFile(), other);
            QCOMPARE(b.Doc().Table().Cell(colDesc, 1), QStringLiteral("Other"));
            QVERIFY(b.Doc().HoldsLock());  // still Other.lb's
        } else {
            QCOMPARE(b.Doc().Table().Cell(colDesc, 2), QStringLiteral("Market"));
            QVERIFY(!b.Doc().HoldsLock());
            // A enters FromA and saves; B enters FromB: its save asks, and
            // Cancel keeps both versions.
            EnterThroughPanel(a, QStringLiteral("FromA"));
            QVERIFY(ReadBytes(file).contains("FromA"));
            FPrompts->clear();
            EnterThroughPanel(b, QStringLiteral("FromB"));
            QCOMPARE(FPrompts->count(), 1);
            QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
            QVERIFY(FPrompts->last().text.startsWith(file + QStringLiteral("\r\n")));
            QVERIFY(ReadBytes(file).contains("FromA"));
            QVERIFY(!ReadBytes(file).contains("FromB"));
            QVERIFY(b.Doc().Dirty());
            QCOMPARE(b.Doc().Table().Cell(colDesc, 3), QStringLiteral("FromB"));
            // Overwriting on purpose keeps A's version as the newest backup.
            b.Settings().SetBackupCount(3);
            FPrompts->clear();
            FPrompts->answer(TModalResult::mrOk);
            b.mmDataRecalc->trigger();
            QCOMPARE(FPrompts->count(), 1);
            QVERIFY(ReadBytes(file).contains("FromB"));
            QVERIFY(ReadBytes(Path(QStringLiteral("Home.0.lb"))).contains("FromA"));
            QVERIFY(!b.Doc().Dirty());
        }
        b.Doc().SetDirty(false);
        b.close();
        // A still holds the register; when it closes, the lock goes.
        QVERIFY(QFile::exists(TRegisterLock::LockPathFor(file)));
        Close();
        QVERIFY(!QFile::exists(TRegisterLock::LockPathFor(file)));
    }

    void staleLockIsTakenOver()
    {
        // A lock left by a copy that no longer runs (it crashed): taken over
        // without a word.
        const QString file = MakeFile(QStringLiteral("Home.lb"), kHome);
        const QString lockPath = TRegisterLock::LockPathFor(file);
        {
            // Lets Qt write a genuine lock file and swaps the process id in its first line. With
            // id 4321, "4321\n..." becomes "2147483632\n..."; the remaining lines, which tell Qt
            // whose lock it is, stay as they were. The bytes are read while the probe is held,
            // because releasing it removes the file.
            QLockFile probe(Path(QStringLiteral("probe.lock")));
            QVERIFY(probe.tryLock(0));
            QByteArray bytes = ReadBytes(Path(QStringLiteral("probe.lock")));
            bytes = QByteArray::number(DeadPid()) + bytes.mid(bytes.indexOf('\n'));
            WriteBytes(lockPath, bytes);
        }
        StoreLastFile(file);
        TMainForm &f = Start();
        // No question may appear: the holder is gone, so there is no one to protect.
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Market"));
        QVERIFY(f.Doc().HoldsLock());
        // The lock file now names this process. The newline in the comparison keeps id 123 from
        // matching 1234.
        QVERIFY(ReadBytes(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    }

    void folderWithoutRoomForALockStillOpens()
    {
        // A folder the user may not write to; for root, a read-only file system.
        const QString folder = Path(QStringLiteral("ro"));
        QVERIFY(QDir().mkdir(folder));
        const QByteArray dir = QFile::encodeName(folder);
        const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k") == 0;
        if (::geteuid() == 0 && !mounted)
            QSKIP("cannot mount a file system to make read-only");
        const QString file = MakeFile(QStringLiteral("ro/Home.lb"), kHome);
        if (mounted)
            QVERIFY(::mount("tmpfs", dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0);
        else
            QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        struct TUnmount {
            QByteArray d;
            bool on;
            ~TUnmount()
            {
                if (on)
                    ::umount2(d.constData(), MNT_DETACH);
            }
        } unmount{dir, mounted};
        StoreLastFile(file);
        TMainForm &f = Start();
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Market"));
        QVERIFY(!f.Doc().HoldsLock());
        // The status bar says at once that no save can be made there, and why.
        const QString why = mounted ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied");
        QCOMPARE(f.StatusText(), file + QStringLiteral(" - cannot be saved in this folder: ") + why);
        f.AppHint(QStringLiteral("a menu item's hint"));
        f.AppHint();
        QCOMPARE(f.StatusText(), file + QStringLiteral(" - cannot be saved in this folder: ") + why);
        Close();
        QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Another program changes the file: the next save asks first.
    void outsideChangeBeforeASave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place") << "in place";
        QTest::newRow("replaced by a rename") << "rename";
        QTest::newRow("same size, same time") << "same size";
    }
    void outsideChangeBeforeASave()
    {
        QFETCH(QString, how);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        QByteArray theirs = kHome + RegisterLine("2026-03-03", "Theirs", "1.00", "\" \"", "987.00");
        if (how == QLatin1String("rename")) {
            WriteBytes(Path(QStringLiteral("tmp")), theirs);
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(Path(QStringLiteral("tmp")), file));
        } else if (how == QLatin1String("same size")) {
            const QDateTime when = QFileInfo(file).lastModified();
            theirs = kHome;
            theirs.replace("Market", "Marked");
            QTest::qWait(20);
            WriteBytes(file, theirs);
            QFile(file).setFileTime(when, QFileDevice::FileModificationTime);
        } else {
            WriteBytes(file, theirs);
        }

        EnterThroughPanel(f, QStringLiteral("Mine"));
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        QVERIFY(FPrompts->last().text.contains(QStringLiteral("Another program changed this register")));
        QCOMPARE(ReadBytes(file), theirs);  // Cancel: their version stays
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(Cell(colDesc, 3), QStringLiteral("Mine"));  // and so does the entry
        // Closing asks again; Cancel keeps the window open, no error box.
        FPrompts->clear();
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        QCOMPARE(ReadBytes(file), theirs);
        // Reload shows their version.
        FPrompts->clear();
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(Cell(colDesc, 2), how == QLatin1String("same size") ? QStringLiteral("Marked") : QStringLiteral("Market"));
        // An unchanged file is saved without a question.
        FPrompts->clear();
        EnterThroughPanel(f, QStringLiteral("Again"));
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(ReadBytes(file).contains("Again"));
    }

    // The window becomes active and the file changed on disk.
    void reloadQuestionOnActivation()
    {
        // The count of questions is not reset in this test, so each number below includes the
        // earlier ones.
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        Activate(f);
        QCOMPARE(FPrompts->count(), 0);  // nothing changed

        WriteBytes(file, kHome + RegisterLine("2026-03-03", "Theirs", "1.00", "\" \"", "987.00"));
        FPrompts->answer(TModalResult::mrNo);
        Activate(f);
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register Changed"));
        QVERIFY(FPrompts->last().text.startsWith(file + QStringLiteral("\r\n")));
        QVERIFY(FPrompts->last().text.contains(QStringLiteral("changed on disk")));
        // Heading and the two old entries: after No the third row from disk must not appear.
        QCOMPARE(f.Doc().Table().RowCount(), 3);
        // Not asked again until the file changes again.
        Activate(f);
        QCOMPARE(FPrompts->count(), 1);
        // Differs from the version already declined, so the question is due again. This time Yes
        // loads it, and the new row shows up as row 3.
        WriteBytes(file, kHome + RegisterLine("2026-03-04", "Later", "1.00", "\" \"", "987.00"));
        FPrompts->answer(TModalResult::mrYes);
        Activate(f);
        QCOMPARE(FPrompts->count(), 2);
        QCOMPARE(Cell(colDesc, 3), QStringLiteral("Later"));
        // With unsaved changes the save's question covers it: no question here.
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Edited"));
        // The file differs from the loaded version once more, but the count must stay at 2. A
        // reload offered here could throw away the edit made just before.
        WriteBytes(file, kHome);
        Activate(f);
        QCOMPARE(FPrompts->count(), 2);
    }

    // Line breaks pasted into a box of the entry panel stay inside the entry.
    void pastedLineBreaks_data()
    {
        // LF, CR LF and a lone CR are different line breaks, and each has to become one blank. The
        // last row ends in a break, which must not leave a blank in the stored field.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("col");
        QTest::newRow("Description, LF") << "DescEdit" << "Line one\nline two" << int(colDesc);
        QTest::newRow("Description, CR LF") << "DescEdit" << "Line one\r\nline two" << int(colDesc);
        QTest::newRow("Check Number") << "CheckNoEdit" << "Line one\rline two" << int(colCheckNo);
        QTest::newRow("Category") << "CatEdit" << "Line one\nline two\n" << int(colCat);
    }
    void pastedLineBreaks()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(int, col);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        auto *edit = f.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Text already in the box would end up in front of the pasted text. The paste goes through
        // Ctrl+V with the focus in the box, the way a user does it, since setText() would bypass
        // the handling of a paste.
        edit->clear();
        edit->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Compares the beginning because the final break of the Category row may still stand as a
        // trailing blank in the box. The cell compared after Enter must be exact.
        QVERIFY(edit->text().startsWith(QStringLiteral("Line one line two")));
        QVERIFY(!edit->text().contains(u'\n') && !edit->text().contains(u'\r'));
        // The other boxes are tested with an ordinary description, so that the entry is complete
        // enough to be taken.
        if (box != QLatin1String("DescEdit"))
            f.DescEdit->setText(QStringLiteral("Tea"));
        f.AmountEdit->setText(QStringLiteral("2.00"));
        QTest::mouseClick(f.btnEnter, Qt::LeftButton);
        QCOMPARE(Cell(col, 3), QStringLiteral("Line one line two"));
        // Three entries, three line ends. The equal count of plain LF shows that each LF belongs
        // to a CR LF, so none slipped into a field.
        QCOMPARE(ReadBytes(file).count("\r\n"), 3);
        QCOMPARE(ReadBytes(file).count('\n'), 3);
        Close();
        Start();
        // Goes through FForm, since the earlier reference belongs to the window that was closed.
        // Heading plus three entries makes 4; a break in a field would have split the entry and
        // given more.
        QCOMPARE(FForm->Doc().Table().RowCount(), 4);
        QCOMPARE(Cell(col, 3), QStringLiteral("Line one line two"));
    }

    void splitOntoABackupNameIsRefused()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        // The added row falls into another month than the two in March, so the register has
        // something to split off.
        WriteBytes(file, kHome + RegisterLine("2026-04-01", "April", "1.00", "\" \"", "987.00"));
        StoreLastFile(file);
        // Stored before the start, so the window runs with backups on and Home.0.lb counts as one
        // of their names.
        ProgramStore().setValue(QStringLiteral("BackupCount"), QStringLiteral("10"));
        TMainForm &f = Start();
        const QByteArray before = ReadBytes(file);
        // Registered before the trigger because the split dialog is modal. It fills in the name
        // without the extension: Home.0 becomes Home.0.lb, the name of the newest backup.
        WhenModal([](QWidget *dlg) {
            auto *date = dlg->findChild<QWidget *>(QStringLiteral("DateEdit"));
            Q_UNUSED(date)
            Retype(dlg->findChild<QLineEdit *>(QStringLiteral("NameEdit")), QStringLiteral("Home.0"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        f.mmFileSplit->trigger();
        QTRY_COMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Split Cancelled"));
        QCOMPARE(FPrompts->last().text, QStringLiteral("New file has the name of a backup of the current file: ")
                                            + Path(QStringLiteral("Home.0.lb")));
        // The refusal comes before anything is written: the register is unchanged, no file has the
        // backup's name and the window stays on its register.
        QCOMPARE(ReadBytes(file), before);
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("Home.0.lb"))));
        QCOMPARE(f.Settings().LastFile(), file);
    }

    // A register path that is not a regular file is refused, and nothing replaces it.
    void registerThatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("/dev/null") << "null";
        QTest::newRow("link to /dev/null") << "link";
    }
    void registerThatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        const QString null = NullDevice(FDir->path());
        QString path = Path(QStringLiteral("Home.lb"));
        if (kind == QLatin1String("pipe"))
            QVERIFY(MakePipe(path));
        else if (kind == QLatin1String("null"))
            path = null;
        else
            QVERIFY(QFile::link(null, path));
        StoreLastFile(path);
        TMainForm &f = Start();  // a pipe opened to read would hang here
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QCOMPARE(FPrompts->last().text, QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
        QCOMPARE(f.Settings().LastFile(), QString());
        // A new entry has nowhere to go: it is refused, and the path stays as it was.
        EnterThroughPanel(f, QStringLiteral("Tea"));
        QCOMPARE(FPrompts->count(), 2);
        QCOMPARE(FPrompts->last().text, QStringLiteral("No register is open. Use File > Open or File > New."));
        QVERIFY(!QFileInfo(path).isFile() || QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(null).isFile(), false);

        // Opened from the Open dialog while a register is open: refused, and
        // the open register stays.
        const QString home = MakeFile(QStringLiteral("Real.lb"), kHome);
        f.Doc().SetDirty(false);  // the entry that found no file
        FDialogs->answers << home << path;
        f.mmFileOpen->trigger();
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Market"));
        f.mmFileOpen->trigger();
        QCOMPARE(FPrompts->last().text, QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
        QCOMPARE(f.Settings().LastFile(), home);
        QCOMPARE(Cell(colDesc, 2), QStringLiteral("Market"));
    }

    // Files made from a private register are private, and keep its group.
    void filesMadeFromAPrivateRegister_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("report") << "report";
        QTest::newRow("split file") << "split";
        QTest::newRow("saved register") << "save";
    }
    void filesMadeFromAPrivateRegister()
    {
        QFETCH(QString, what);
        QString why;
        // A group other than the user's default is needed: a new file usually gets the default
        // group, so with that one the test could not tell whether the group was carried over. A
        // negative result means there is none to use, and the reason goes into the skip message.
        const long long group = SecondGroup(&why);
        if (group < 0)
            QSKIP(qPrintable(why));
        const QString file = Path(QStringLiteral("Home.lb"));
        // Entries from November, December and March, so that the split has earlier months to
        // separate. Balances of the first two run to -2.00; the file then goes on with the usual
        // two entries.
        WriteBytes(file, RegisterLine("2025-11-01", "Nov", "1.00", "\" \"", "-1.00")
                             + RegisterLine("2025-12-01", "Dec", "1.00", "\" \"", "-2.00") + kHome);
        // Mode 0600 lets the owner read and write and nobody else. It is set before the start, so
        // that the program meets the file already private.
        QVERIFY(SetModeAndGroup(file, 0600, group));
        StoreLastFile(file);
        TMainForm &f = Start();
        // Stays the register itself in the save case; the other two replace it with the file they
        // create.
        QString made = file;
        if (what == QLatin1String("report")) {
            f.mmReportCatSummary->trigger();
            made = Path(QStringLiteral("Home Category Summary.txt"));
        } else if (what == QLatin1String("split")) {
            // Has to be in place before the split is triggered, as the dialog blocks until it is
            // closed.
            WhenModal([](QWidget *dlg) {
                Retype(dlg->findChild<QLineEdit *>(QStringLiteral("NameEdit")), QStringLiteral("April"));
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            });
            f.mmFileSplit->trigger();
            made = Path(QStringLiteral("April.lb"));
            // After a split the window moves on to the new file; waiting for that makes sure the
            // file is finished before its mode is read.
            QTRY_COMPARE(f.Settings().LastFile(), made);
        } else {
            f.mmDataRecalc->trigger();
        }
        // A private register is no reason to ask or warn.
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY2(QFileInfo::exists(made), qPrintable(made));
        QCOMPARE(FileMode(made), 0600);
        QCOMPARE(FileGroup(made), group);
        // The register is checked in all three cases, because a save that replaces the file could
        // lose its mode or group as well.
        QCOMPARE(FileMode(file), 0600);
        QCOMPARE(FileGroup(file), group);
    }

    void reportThroughAnotherUsersLinkIsRefused()
    {
        // The report's name is derived from the register's: Home.lb gives "Home Category
        // Summary.txt" in the same folder. That is where the link is placed before the report is
        // made.
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        const QString victim = MakeFile(QStringLiteral("victim.txt"), "mine");
        const QString report = Path(QStringLiteral("Home Category Summary.txt"));
        QString why;
        // Creating a link that belongs to another user needs rights the test may not have; then it
        // is skipped with the reason.
        if (!MakeForeignLink(victim, report, &why))
            QSKIP(qPrintable(why));
        f.mmReportCatSummary->trigger();
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QCOMPARE(FPrompts->last().text,
                 QStringLiteral("Cannot write %1: it is a symbolic link that belongs to another user.").arg(report));
        // Writing through the link would have landed in this file, so its unchanged content shows
        // that the refusal came first.
        QCOMPARE(ReadBytes(victim), QByteArray("mine"));
        // A report that was not written must not be handed to the shell for display either.
        QVERIFY(FShell->openedFiles.isEmpty());
    }
};

// Provides main() with a QApplication, which the windows and the clipboard need; the moc output
// follows as the class is declared in this file.
QTEST_MAIN(TestMainFormSafety)
#include "tst_mainform_safety.moc"
