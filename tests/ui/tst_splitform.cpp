// SPDX-License-Identifier: GPL-3.0-or-later
// The split dialog and the File > Split... command.
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "register/ui/SplitUnit.h"
#include "support/Dates.h"
#include "support/TextFile.h"
#include "support/ui/DatePicker.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Checks the split dialog on its own and then through RunSplitCommand on a real register in a
// temporary folder. The tests that build the form directly cover its layout, its date-dependent
// defaults, the trimming of the name and the keys. The command test queues its handler with
// whenShown before the call, because the call blocks while the dialog is open, and afterwards
// compares the files, the settings and the table. Each test runs under a fake clock and fake
// prompts, so the defaults are predictable and an unexpected message can be counted.
class TestSplitForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    // Qt Test runs a function ending in _data first and then calls the function of the same name
    // once for each row it added.
    void defaults_data();
    void defaults();
    void okButton_data();
    void okButton();
    void keys_data();
    void keys();
    void command_data();
    void command();

private:
    // Runs fn on the split dialog once the command shows it modally.
    static void whenShown(const std::function<void(TSplitForm &)> &fn)
    {
        // A zero timer fires once an event loop runs, here the one of the modal dialog. The
        // function is captured by copy because this call has returned by then.
        QTimer::singleShot(0, [fn] {
            auto *form = qobject_cast<TSplitForm *>(QApplication::activeModalWidget());
            // On failure this leaves only the lambda, so fn is not run and the test function
            // itself carries on.
            QVERIFY(form);
            fn(*form);
            if (form->isVisible())
                form->reject();   // never leave the command hanging
        });
    }

    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakePrompts> FPrompts;
};

void TestSplitForm::init()
{
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    FPrompts = std::make_unique<FakePrompts>();
}

void TestSplitForm::cleanup()
{
    // Released in the reverse order of their creation in init.
    FPrompts.reset();
    FClock.reset();
}

void TestSplitForm::layout()
{
    TSplitForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Split Ledgerbox Register"));
    QVERIFY(form.isModal());
    // A fixed dialog with a close box only.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto *date = form.findChild<TDatePicker *>(QStringLiteral("DateEdit"));
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("NameEdit"));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOK"));
    auto *cancel = form.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(date && name && ok && cancel);
    // The object names and the form's public members must lead to the same widgets, as the other
    // tests use the members.
    QCOMPARE(date, form.DateEdit);
    QCOMPARE(name, form.NameEdit);
    QVERIFY(!date->HasCheckBox());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());

    QLabel *dateLabel = nullptr, *nameLabel = nullptr;
    // The labels are looked up by their text. If the wording changes, the pointers stay null and
    // the check below fails.
    for (QLabel *l : form.findChildren<QLabel *>()) {
        if (l->text() == QLatin1String("Last date to keep in current file"))
            dateLabel = l;
        else if (l->text() == QLatin1String("Name of new file (no extension)"))
            nameLabel = l;
    }
    QVERIFY(dateLabel && nameLabel);
    QCOMPARE(dateLabel->buddy(), date);
    QCOMPARE(nameLabel->buddy(), name);

    // Labels above their boxes, the date on top; the buttons on the right.
    auto rect = [&](QWidget *w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
    // The rectangles are in the dialog's coordinates, so they can be compared whatever the parent
    // of each widget is. The strict comparison means that the two do not overlap.
    QVERIFY(rect(dateLabel).bottom() < rect(date).top());
    QVERIFY(rect(date).bottom() < rect(nameLabel).top());
    QVERIFY(rect(nameLabel).bottom() < rect(name).top());
    QCOMPARE(rect(dateLabel).left(), rect(name).left());
    QVERIFY(rect(ok).left() > rect(name).right());
    QVERIFY(rect(ok).bottom() < rect(cancel).top());
    // OK starts no lower than the date box, which places the buttons beside the fields and not
    // beneath them.
    QVERIFY(rect(ok).top() <= rect(date).top());
    QVERIFY(rect(cancel).right() < form.width());

    SaveShot(&form, QStringLiteral("split"));
}

// The proposed date is the last day of the year before today's and the proposed name is today's
// year. Even on 2000-12-31 the date is 1999-12-31, not the day itself.
void TestSplitForm::defaults_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");

    QTest::newRow("March") << QDate(2026, 3, 15) << QDate(2025, 12, 31) << "2026";
    QTest::newRow("New Year's Day") << QDate(2026, 1, 1) << QDate(2025, 12, 31) << "2026";
    QTest::newRow("New Year's Eve") << QDate(2000, 12, 31) << QDate(1999, 12, 31) << "2000";
}

void TestSplitForm::defaults()
{
    QFETCH(QDate, today);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    // The clock is set before the form is made, so the defaults are worked out from this row's
    // date.
    FClock->setDate(today);

    TSplitForm form;
    form.show();

    QCOMPARE(form.DateEdit->qdate(), date);
    QCOMPARE(form.NameEdit->text(), name);
}

// The name is trimmed before it is judged and the trimmed text is put back in the box. So blanks
// and a tab alone end up as an empty box and are refused, while blanks inside the name stay.
void TestSplitForm::okButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("name");    // the box's text after the click

    QTest::newRow("plain") << "2027" << true << "2027";
    QTest::newRow("blanks around") << " \t2027 Q1  " << true << "2027 Q1";
    QTest::newRow("extension kept") << "2027.lb" << true << "2027.lb";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "   \t" << false << "";
}

void TestSplitForm::okButton()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, name);

    TSplitForm form;
    form.show();
    form.NameEdit->setText(typed);
    QTest::mouseClick(form.btnOK, Qt::LeftButton);

    QCOMPARE(form.NameEdit->text(), name);
    QCOMPARE(form.isVisible(), !accepted);
    // After a refusal the dialog is still open and has no result to compare yet.
    if (accepted)
        QCOMPARE(form.result(), int(QDialog::Accepted));
    // A refusal is silent.
    QCOMPARE(FPrompts->count(), 0);
}

void TestSplitForm::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestSplitForm::keys()
{
    QFETCH(int, key);
    QFETCH(int, result);

    TSplitForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The key goes to the name box and not to a button, so the dialog has to act on it from where
    // the user types.
    QTest::keyClick(form.NameEdit, Qt::Key(key));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), result);
}

void TestSplitForm::command_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK splits") << true;
    QTest::newRow("Cancel changes nothing") << false;
}

void TestSplitForm::command()
{
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TSettings settings;
    settings.AssignDefaults();
    settings.SetBackupCount(0);
    TRegisterDoc doc(settings);
    const QString current = dir.filePath(QStringLiteral("Household.lb"));
    // An empty cell is written to the register as a single blank.
    const QString none = QStringLiteral(" ");
    // The last field is the running balance: 100.00, then 100.00 - 40.00 = 60.00, then 60.00 +
    // 5.00 = 65.00. The split date used below falls between the second and third entries.
    WriteTextLines(current,
                   {CommaText({"2025-01-02", none, none, "opening", none, none, "100.00", "100.00"}),
                    CommaText({"2025-11-30", none, none, "rent", none, "40.00", none, "60.00"}),
                    CommaText({"2026-01-15", none, none, "salary", none, none, "5.00", "65.00"})});
    // LoadRegister takes no file name, so the settings have to name the file first.
    settings.SetLastFile(current);
    doc.LoadRegister();
    // Read after loading, so the Cancel case compares against the file exactly as it stood when
    // the command began.
    const QByteArray before = ReadBytes(current);

    QWidget owner;
    owner.setGeometry(200, 150, 900, 600);
    owner.show();
    QPoint ownerCentre = owner.geometry().center();
    QPoint formCentre;
    whenShown([&](TSplitForm &form) {
        formCentre = form.frameGeometry().center();
        QCOMPARE(form.parentWidget(), &owner);
        form.DateEdit->setQDate(QDate(2025, 12, 31));
        form.NameEdit->setText(QStringLiteral("  Year 2026 "));
        QTest::mouseClick(ok ? form.btnOK : form.btnCancel, Qt::LeftButton);
    });

    RunSplitCommand(&owner, doc);

    // The dialog opens centred on its owner, with some slack for window frames. If the handler
    // never ran, formCentre would still be (0, 0), far from an owner centred near (649, 449), so
    // this also shows that the dialog came up.
    QVERIFY((formCentre - ownerCentre).manhattanLength() < 40);
    QVERIFY(!QApplication::activeModalWidget());
    const QString newFile = dir.filePath(QStringLiteral("Year 2026.lb"));
    if (ok) {
        // The new file becomes the current one, named after the trimmed text. It opens with the
        // 60.00 left after the last entry kept in the old file, followed by the later entry.
        QCOMPARE(settings.LastFile(), newFile);
        QCOMPARE(doc.Table().Cell(colDesc, 1), QStringLiteral("Beginning Balance"));
        QCOMPARE(doc.Table().Cell(colDeposit, 1), QStringLiteral("60.00"));
        QCOMPARE(doc.Table().Cell(colDesc, 2), QStringLiteral("salary"));
        // The old file keeps the two entries dated up to 2025-12-31.
        QCOMPARE(ReadTextLines(current).size(), 2);
    } else {
        QCOMPARE(settings.LastFile(), current);
        QCOMPARE(ReadBytes(current), before);
        QVERIFY(!QFileInfo::exists(newFile));
    }
    QCOMPARE(FPrompts->count(), 0);
}

QTEST_MAIN(TestSplitForm)
#include "tst_splitform.moc"
