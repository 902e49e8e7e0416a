// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window does when a register cannot be opened as it stands:
// after a declined or failed load no register is open and nothing is ever
// saved to that path; a file that a save would not write back as it stands
// is asked about, and when opened its first save keeps it whole beside it.
#include "FaultyFileOps.h"
#include "MainFormTest.h"
#include "register/RegisterLock.h"
#include "register/RegisterModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <cerrno>

namespace {

const QString kNoRegister = QStringLiteral("No register is open. Use File > Open or File > New.");

const QByteArray kHome = RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"")
                         + RegisterLine("2026-03-02", "Market", "12.00", "\" \"", "988.00", "Food");

void EnterThroughPanel(TMainForm &f, const QString &desc)
{
    f.DescEdit->setText(desc);
    f.AmountEdit->setText(QStringLiteral("5.00"));
    QTest::mouseClick(f.btnEnter, Qt::LeftButton);
}

// The files in a folder other than the register and its lock.
QStringList OtherFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("Home.lb"));
    return names;
}

} // namespace

class TestOpenChecks : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // After "No" at "Register in Use" every way of changing or saving
    // entries refuses, and the file keeps its bytes.
    void declinedLoadRefusesEverything_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter in the panel") << "enter";
        QTest::newRow("typing into a cell") << "type";
        QTest::newRow("double click on a cell") << "dblclick";
        QTest::newRow("F8 on an entry") << "f8";
        QTest::newRow("Delete") << "delete";
        QTest::newRow("Move Up") << "moveup";
        QTest::newRow("Recalculate") << "recalc";
        QTest::newRow("Sort by Date") << "sort";
        QTest::newRow("Import") << "import";
        QTest::newRow("Split") << "split";
        QTest::newRow("Recurring Entries") << "mmDataRecurring";
        QTest::newRow("Make Recurring") << "mmEditMakeRecurring";
        QTest::newRow("Categories") << "mmDataCategories";
        QTest::newRow("Budget") << "mmReportBudget";
    }
    void declinedLoadRefusesEverything()
    {
        QFETCH(QString, how);
        const QString file = MakeFile(QStringLiteral("Home.lb"), kHome);
        TRegisterLock elsewhere;  // held by "another window" of this process
        QCOMPARE(elsewhere.Take(file), TRegisterLock::TResult::Taken);
        const QByteArray lockBytes = ReadBytes(TRegisterLock::LockPathFor(file));
        StoreLastFile(file);
        TMainForm &f = Start();  // the question's script runs out: No
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Register in Use"));

        // No register is open, and the window says so.
        QVERIFY(!f.Doc().IsOpen());
        QCOMPARE(f.StatusLabel->text(), kNoRegister);
        QCOMPARE(f.StatusText(), kNoRegister);
        QCOMPARE(f.ApplicationTitle(), QStringLiteral("Ledgerbox - No Register Open"));
        SaveShot(&f, QStringLiteral("no-register-open"));

        FPrompts->clear();
        FPrompts->answer(TModalResult::mrOk);   // should anything still ask, it would be answered OK
        FPrompts->answer(TModalResult::mrYes);
        FDialogs->answers << Path(QStringLiteral("statement.qif"));
        f.MainGrid->setFocus();
        f.MainGrid->setCurrentIndex(f.Model()->index(0, colDesc));
        if (how == QLatin1String("enter")) {
            EnterThroughPanel(f, QStringLiteral("Tea"));
        } else if (how == QLatin1String("type")) {
            QTest::keyClick(f.MainGrid, Qt::Key_T);
        } else if (how == QLatin1String("dblclick")) {
            const QRect cell = f.MainGrid->visualRect(f.MainGrid->currentIndex());
            QTest::mouseDClick(f.MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else if (how == QLatin1String("f8")) {
            QTest::keyClick(f.MainGrid, Qt::Key_F8);
        } else if (how == QLatin1String("delete")) {
            f.pmgDelete->trigger();
        } else if (how == QLatin1String("moveup")) {
            f.pmgMoveUp->trigger();
        } else if (how == QLatin1String("recalc")) {
            f.mmDataRecalc->trigger();
        } else if (how == QLatin1String("sort")) {
            f.mmDataSortDate->trigger();
        } else if (how == QLatin1String("split")) {
            f.mmFileSplit->trigger();
        } else {
            QAction *item = f.findChild<QAction *>(how == QLatin1String("import") ? QStringLiteral("mmFileImport") : how);
            QVERIFY(item);
            item->trigger();
        }
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().text, kNoRegister);
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QVERIFY(!f.MainGrid->indexWidget(f.MainGrid->currentIndex()));  // no cell editor
        QVERIFY(!f.Doc().Dirty());
        QCOMPARE(f.Doc().Table().RowCount(), 2);

        // Closing saves nothing either.
        Close();
        QCOMPARE(ReadBytes(file), kHome);
        QCOMPARE(ReadBytes(TRegisterLock::LockPathFor(file)), lockBytes);
        QCOMPARE(OtherFiles(FDir->path()), QStringList{QFileInfo(TRegisterLock::LockPathFor(file)).fileName()});
    }

    // A file that a save would not write back as it stands: asked about at
    // the load with No as the default; No opens nothing, Yes opens it and
    // its first save keeps the whole file beside it first.
    void oddFileAsksAndKeepsTheOriginal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");   // in the question
        QTest::addColumn<bool>("yes");

        QByteArray nul;
        {
            const QByteArray fixture = ReadBytes(Fixture(QStringLiteral("register/register-nul-ends-text.lb")));
            nul = fixture;
        }
        QByteArray junk(4096, '\0');
        QRandomGenerator rng(24);
        for (char &c : junk)
            c = char(rng.bounded(256));
        const QByteArray nine = ReadBytes(Fixture(QStringLiteral("register/nine-five-and-split-fields.lb")));
        const QByteArray control = kHome + "2026-03-03,\x01,\" \",Tea,\" \",2.00,\" \",986.00\r\n";
        QByteArray utf16("\xFF\xFE", 2);
        for (const char c : QByteArray("2026-03-01,\" \",\" \",Pay,\" \",\" \",\"1.00\",\"1.00\"\r\n")) {
            utf16 += c;
            utf16 += '\0';
        }
        utf16 += 'x';   // half a character
        const QString nulSaid = QStringLiteral("The text ends at a NUL byte after line 3; a save would drop everything "
                                               "after it.");
        QTest::newRow("NUL after line 3, No") << nul << nulSaid << false;
        QTest::newRow("NUL after line 3, Yes") << nul << nulSaid << true;
        QTest::newRow("4 KB of random bytes, No") << junk << QStringLiteral("NUL byte") << false;
        QTest::newRow("4 KB of random bytes, Yes") << junk << QStringLiteral("NUL byte") << true;
        QTest::newRow("nine and five fields, No")
            << nine << QStringLiteral("Line 1 has more than 8 fields; a save would keep only the first 8.") << false;
        QTest::newRow("nine and five fields, Yes")
            << nine << QStringLiteral("Line 1 has more than 8 fields; a save would keep only the first 8.") << true;
        QTest::newRow("a control character outside quotes, Yes")
            << control << QStringLiteral("Line 3 holds control characters that a save would drop.") << true;
        QTest::newRow("UTF-16 of odd length, Yes")
            << utf16 << QStringLiteral("The file ends in half a character; a save would drop its last byte.") << true;
    }
    void oddFileAsksAndKeepsTheOriginal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QFETCH(bool, yes);
        const QString file = Path(QStringLiteral("Home.lb"));
        if (yes)
            FPrompts->answer(TModalResult::mrYes);
        TMainForm &f = StartWith(file, bytes);
        QCOMPARE(FPrompts->count(), 1);
        const FakePrompts::Message question = FPrompts->last();
        QCOMPARE(question.caption, QStringLiteral("Not a Ledgerbox Register"));
        QVERIFY2(question.text.startsWith(file + QStringLiteral("\r\n")), qPrintable(question.text));
        QVERIFY2(question.text.contains(said), qPrintable(question.text));
        QVERIFY(question.text.endsWith(QStringLiteral("Open it anyway?")));
        QCOMPARE(question.buttons, TMsgDlgButtons(mbYes | mbNo | mbDefaultNo));
        QCOMPARE(DefaultButton(question.buttons), mbNo);

        if (!yes) {
            QVERIFY(!f.Doc().IsOpen());
            QCOMPARE(f.StatusText(), kNoRegister);
            FPrompts->clear();
            EnterThroughPanel(f, QStringLiteral("Tea"));
            QCOMPARE(FPrompts->last().text, kNoRegister);
            Close();
            QCOMPARE(ReadBytes(file), bytes);
            QCOMPARE(OtherFiles(FDir->path()).filter(QRegularExpression(QStringLiteral("\\.lb$"))), QStringList());
            return;
        }

        QVERIFY(f.Doc().IsOpen());
        FPrompts->clear();
        EnterThroughPanel(f, QStringLiteral("Tea"));
        const QString copy = Path(QStringLiteral("Home.original-2026-03-15-100000.lb"));
        QCOMPARE(ReadBytes(copy), bytes);   // every byte of the file as it was
        QVERIFY(ReadBytes(file).contains("Tea"));
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Original Kept"));
        QVERIFY2(FPrompts->last().text.contains(copy), qPrintable(FPrompts->last().text));
        // Said once: the next save keeps no further copy.
        FPrompts->clear();
        EnterThroughPanel(f, QStringLiteral("Milk"));
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(OtherFiles(FDir->path()).filter(QRegularExpression(QStringLiteral("\\.lb$"))),
                 QStringList{QFileInfo(copy).fileName()});
    }

    // A register file the window's own save wrote is never asked about
    // (control characters in quotes, tabs, empty lines).
    void ownFileAsksNothing()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome + "\r\n" + "2026-03-03,\" \",\" \",\"Tab\there\x01\",\" \",2.00,\" \",986.00\r\n");
        QCOMPARE(FPrompts->count(), 0);
        QVERIFY(f.Doc().IsOpen());
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("With\x02" "control"));
        f.mmDataRecalc->trigger();
        Close();
        FPrompts->clear();
        StoreLastFile(file);
        Start();
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(Cell(colDesc, 1), QStringLiteral("With\x02" "control"));
    }

    // A close whose save fails asks whether to lose the changes, No the
    // default: the window and the changes stay.
    void closeAfterAFailedSaveDefaultsToNo()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, kHome);
        f.Doc().CellEdited(colDesc, 1, QStringLiteral("Salary"));
        TFaultyFileOps ops;
        ops.FailAt(TFileStep::Write, 1, ENOSPC);
        FPrompts->clear();
        QVERIFY(!f.close());
        QCOMPARE(FPrompts->count(), 2);
        QCOMPARE(FPrompts->messages.at(0).type, TMsgDlgType::mtError);
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Close"));
        QVERIFY(FPrompts->last().text.endsWith(QStringLiteral("Close Ledgerbox anyway and lose the unsaved changes?")));
        QCOMPARE(DefaultButton(FPrompts->last().buttons), mbNo);
        QVERIFY(f.isVisible());
        QVERIFY(f.Doc().Dirty());
        QCOMPARE(ReadBytes(file), kHome);
        ops.FailAt(TFileStep::Write, 0, 0);
    }

    // A loop of symbolic links as the register: an error naming the file,
    // and no register open.
    void symlinkLoopIsNamed()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        QVERIFY(QFile::link(Path(QStringLiteral("Other.lb")), file));
        QVERIFY(QFile::link(file, Path(QStringLiteral("Other.lb"))));
        StoreLastFile(file);
        TMainForm &f = Start();
        QCOMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
        QCOMPARE(FPrompts->last().text,
                 QStringLiteral("Cannot read %1: Too many levels of symbolic links").arg(file));
        QVERIFY(!f.Doc().IsOpen());
        QCOMPARE(f.StatusText(), kNoRegister);
        EnterThroughPanel(f, QStringLiteral("Tea"));
        QCOMPARE(FPrompts->last().text, kNoRegister);
        QVERIFY(QFileInfo(file).isSymLink());
    }
};

QTEST_MAIN(TestOpenChecks)
#include "tst_openchecks.moc"
