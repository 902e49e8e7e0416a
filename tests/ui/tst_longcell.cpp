// SPDX-License-Identifier: GPL-3.0-or-later
// A cell of hundreds of megabytes: the window draws, measures and shows only
// its visible part (the grid, its tool tip, the completion of the entry
// panel), never edits it into a cut copy, and saves it whole.
#include "MainFormTest.h"
#include "import/ui/ImportForm.h"
#include "register/RegisterModel.h"
#include "support/Strings.h"

#include <QAction>
#include <QHelpEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

namespace {

// The sanitizer build is several times slower and larger: a smaller cell
// there, still far beyond anything a layout can take at once.
#ifdef LEDGERBOX_SANITIZED
constexpr qsizetype kCellBytes = qsizetype(32) << 20;
#else
constexpr qsizetype kCellBytes = qsizetype(300) << 20;
#endif

} // namespace

class TestLongCell : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void hugeCellIsPaintedAndKept()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        QByteArray bytes = RegisterLine("2026-03-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\"");
        bytes += "2026-03-02,\" \",\" \",";
        bytes += QByteArray(kCellBytes, 'x');
        bytes += ",\" \",1.00,\" \",999.00\r\n";
        TMainForm &f = StartWith(file, bytes);
        bytes.clear();
        QCOMPARE(FPrompts->count(), 0);
        QCOMPARE(f.Doc().Table().CellView(colDesc, 2).size(), kCellBytes);

        // Drawn: the grid paints the row, the cell's text cut to its visible part.
        const QModelIndex cell = f.Model()->index(1, colDesc);
        f.MainGrid->scrollTo(cell);
        QVERIFY(!f.MainGrid->grab().isNull());
        SaveShot(&f, QStringLiteral("long-cell"));
        QCOMPARE(cell.data(Qt::DisplayRole).toString().size(), kVisibleChars + 1);
        QVERIFY(cell.data(Qt::DisplayRole).toString().endsWith(QChar(0x2026)));
        QCOMPARE(cell.data(TRegisterModel::kLengthRole).toLongLong(), kCellBytes);

        // Its tool tip shows the visible part too.
        const QRect rect = f.MainGrid->visualRect(cell);
        QHelpEvent tip(QEvent::ToolTip, rect.center(), f.MainGrid->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(f.MainGrid->viewport(), &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text().size(), kVisibleChars + 1);
        QToolTip::hideText();

        // No editor opens on it (a line editor would cut it at the commit).
        f.MainGrid->setCurrentIndex(cell);
        f.MainGrid->edit(cell);
        QVERIFY(!f.MainGrid->indexWidget(cell));
        QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget())
                || QApplication::focusWidget() == f.DescEdit || !f.MainGrid->isAncestorOf(QApplication::focusWidget()));

        // The entry panel offers no completion of it.
        f.DescEdit->setFocus();
        QTest::keyClicks(f.DescEdit, QStringLiteral("xx"));
        QCOMPARE(f.DescEdit->text(), QStringLiteral("xx"));

        // An entry saves the register with the cell whole.
        f.DescEdit->setText(QStringLiteral("Tea"));
        f.AmountEdit->setText(QStringLiteral("2.00"));
        f.EnterEntry();
        QVERIFY(!f.Doc().Dirty());
        const QByteArray saved = ReadBytes(file);
        QVERIFY(saved.contains("2026-03-02,\" \",\" \",xxxx"));
        QCOMPARE(qsizetype(saved.count('x')), kCellBytes);
        QVERIFY(saved.contains(",Tea,"));
    }

    // The import preview shows the visible part of a statement's long payee
    // and imports it whole.
    void longPayeeInTheImportPreview()
    {
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, RegisterLine("2024-01-01", "Pay", "\" \"", "\"1,000.00\"", "\"1,000.00\""));
        const qsizetype n = qsizetype(4) << 20;
        const QString statement = MakeFile(QStringLiteral("bank.qif"),
                                           "!Type:Bank\nD01/16'24\nT-12.00\nP" + QByteArray(n, 'z') + "\n^\n");
        FDialogs->answers << statement;
        bool seen = false;
        WhenModal([&](QWidget *dlg) {
            auto *form = qobject_cast<TImportForm *>(dlg);
            QVERIFY(form);
            const QAbstractItemModel *m = form->tvTransactions->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString text = m->index(0, c).data(Qt::DisplayRole).toString();
                QVERIFY(text.size() <= kVisibleChars + 1);
                seen |= text.size() == kVisibleChars + 1;
            }
            QVERIFY(!form->grab().isNull());
            QTest::mouseClick(form->btnImport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QVERIFY(seen);
        QCOMPARE(qsizetype(ReadBytes(file).count('z')), n);
    }
};

QTEST_MAIN(TestLongCell)
#include "tst_longcell.moc"
