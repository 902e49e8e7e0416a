// SPDX-License-Identifier: GPL-3.0-or-later
// Recurring entries through the real main window: what is due at a load and
// at a change of the date, "Recurring Entries Due" (Enter, Skip, Later),
// entries made without asking, Make Recurring, the managing window and the
// undo steps of it all.
#include "MainFormTest.h"
#include "recurring/RecurringFile.h"
#include "recurring/ui/DueForm.h"
#include "recurring/ui/RecurringEditor.h"
#include "recurring/ui/RecurringMenu.h"
#include "recurring/ui/RecurringWindow.h"
#include "register/SideFile.h"
#include "register/ui/EditMenu.h"
#include "reports/ui/ChartsWindow.h"
#include "recurring/ui/BalanceForecast.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QScatterSeries>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

namespace {

QDate D(const char *iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate); }

TRecurringEntry Monthly(const char *desc, const char *first, TAmount amount, bool deposit = false)
{
    TRecurringEntry e;
    e.description = QLatin1String(desc);
    e.amount = amount * kAmountUnit;
    e.deposit = deposit;
    e.first = D(first);
    e.unit = TRepeatUnit::Months;
    e.day = D(first).day();
    return e;
}

// The clock says 2026-03-15. Rent on the 1st (March due since the 1st) and
// a phone bill on the 10th since February (both open).
std::vector<TRecurringEntry> Bills()
{
    TRecurringEntry rent = Monthly("Rent", "2026-01-01", 700);
    rent.category = QStringLiteral("Housing");
    rent.doneThrough = D("2026-02-01");
    TRecurringEntry phone = Monthly("Phone", "2026-02-10", 30);
    return {rent, phone};
}

const QByteArray kRegister = RegisterLine("2026-01-01", "Opening", "\" \"", "2000.00", "2000.00")
                             + RegisterLine("2026-03-12", "Groceries", "45.10", "\" \"", "1954.90");

// The next "Recurring Entries Due" is read into rows ("date description")
// and closed with Later.
void LaterWhenDue(QStringList &rows)
{
    WhenModal([&rows](QWidget *dlg) {
        auto *form = qobject_cast<TDueForm *>(dlg);
        if (!form)
            return;
        for (int r = 0; r < form->DueGrid->rowCount(); ++r)
            rows << form->DueGrid->item(r, 0)->text() + QLatin1Char(' ') + form->DueGrid->item(r, 1)->text();
        form->btnLater->click();
    });
}

QStringList Column(TMainForm &f, int col)
{
    QStringList out;
    for (int r = 1; r < f.Doc().Table().RowCount(); ++r)
        out << f.Doc().Table().Cell(col, r);
    return out;
}

} // namespace

class TestRecurringWindows : public TMainFormTest {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InitProgram();
        // For looking at the windows: LB_SHOTS_LOOK=large-dark gives a 15 pt
        // font and a dark palette (with QT_SCALE_FACTOR=2 for a doubled scale).
        if (qEnvironmentVariable("LB_SHOTS_LOOK") == QLatin1String("large-dark")) {
            QFont font = QApplication::font();
            font.setPointSizeF(15);
            QApplication::setFont(font);
            QApplication::setPalette(DarkPalette());
        }
    }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void menuItems()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), kRegister);
        QCOMPARE(f.Recurring->mmDataRecurring->text(), QStringLiteral("Recurring &Entries..."));
        QVERIFY(f.mmData->actions().contains(f.Recurring->mmDataRecurring));
        QCOMPARE(f.Recurring->mmEditMakeRecurring->text(), QStringLiteral("Make Re&curring..."));
        QVERIFY(f.EditMenu->Menu()->actions().contains(f.Recurring->mmEditMakeRecurring));
        QVERIFY(f.pmMainGrid->actions().contains(f.Recurring->pmgMakeRecurring));
        // Their access letters are their menus' own.
        for (QMenu *menu : {f.mmData, f.EditMenu->Menu(), f.pmMainGrid}) {
            QStringList letters;
            for (QAction *a : menu->actions()) {
                const qsizetype at = a->text().indexOf(QLatin1Char('&'));
                if (at >= 0)
                    letters << a->text().mid(at + 1, 1).toLower();
            }
            QCOMPARE(letters.size(), QSet<QString>(letters.begin(), letters.end()).size());
        }
        // No file is written for a register without recurring entries.
        QVERIFY(!QFile::exists(Path(QStringLiteral("Home.recurring"))));
    }

    void dueAtLoadEnterAndUndo()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), RecurringFileText(Bills()).toUtf8());
        QStringList rows;
        bool allTicked = true, enterDefault = false;
        WhenModal([&](QWidget *dlg) {
            auto *form = qobject_cast<TDueForm *>(dlg);
            if (!form)
                return;
            SaveShot(form, QStringLiteral("recurring-due"));
            enterDefault = form->btnEnter->isDefault();
            for (int r = 0; r < form->DueGrid->rowCount(); ++r) {
                rows << form->DueGrid->item(r, 0)->text() + QLatin1Char(' ') + form->DueGrid->item(r, 1)->text()
                            + QLatin1Char(' ') + form->DueGrid->item(r, 2)->text();
                allTicked = allTicked && form->DueGrid->item(r, 0)->checkState() == Qt::Checked;
            }
            // By keyboard: February's phone bill waits (Space unticks it), and
            // March's is typed in as it came.
            QTest::keyClick(form->DueGrid, Qt::Key_Space);
            form->DueGrid->setCurrentCell(2, 2);
            QTest::keyClick(form->DueGrid, Qt::Key_3);   // typing opens the cell's editor
            if (auto *editor = form->DueGrid->viewport()->findChild<QLineEdit *>()) {
                QTest::keyClicks(editor, QStringLiteral("4.75"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            QApplication::processEvents();                                  // the editor commits
            QTest::keyClick(form->DueGrid, Qt::Key_Return);                 // the default button
        });
        TMainForm &f = StartWith(reg, kRegister);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rows, (QStringList{"2026-02-10 Phone 30.00", "2026-03-01 Rent 700.00", "2026-03-10 Phone 30.00"}));
        QVERIFY(allTicked);
        QVERIFY(enterDefault);
        // Placed by date, saved once; the status bar names them.
        QCOMPARE(Column(f, colDesc), (QStringList{"Opening", "Rent", "Phone", "Groceries"}));
        QCOMPARE(Column(f, colPayment).mid(1, 2), (QStringList{"700.00", "34.75"}));
        QCOMPARE(Column(f, colBalance).last(), QStringLiteral("1,220.15"));
        QCOMPARE(f.StatusLabel->text(), QStringLiteral("2 recurring entries entered: Rent, Phone"));
        QVERIFY(!f.isWindowModified());
        QVERIFY(ReadBytes(reg).contains("2026-03-10,,,Phone,,34.75,,"));
        const QByteArray marked = ReadBytes(Path(QStringLiteral("Home.recurring")));
        QVERIFY(marked.contains("done=2026-03-01"));
        QVERIFY(marked.contains("also=2026-03-10"));

        // One undo step takes both back, in the register and in the file.
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Enter Recurring Entries"));
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(Column(f, colDesc), (QStringList{"Opening", "Groceries"}));
        QCOMPARE(ReadBytes(Path(QStringLiteral("Home.recurring"))), RecurringFileText(Bills()).toUtf8());
        f.EditMenu->mmEditRedo->trigger();
        QCOMPARE(Column(f, colDesc).size(), 4);
        QCOMPARE(ReadBytes(Path(QStringLiteral("Home.recurring"))), marked);

        // A reload offers only the one left for later, never the entered ones.
        rows.clear();
        LaterWhenDue(rows);
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QTRY_COMPARE(rows, QStringList{"2026-02-10 Phone"});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Column(f, colDesc).size(), 4);
    }

    void skipAndLater()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), RecurringFileText(Bills()).toUtf8());
        int afterSkip = -1;
        bool enterLeft = false;
        WhenModal([&](QWidget *dlg) {
            auto *form = qobject_cast<TDueForm *>(dlg);
            if (!form)
                return;
            form->DueGrid->item(0, 0)->setCheckState(Qt::Unchecked);   // February's phone bill
            form->btnSkip->click();
            afterSkip = form->DueGrid->rowCount();
            enterLeft = form->btnEnter->isEnabled() && !form->btnSkip->isEnabled();
            form->btnLater->click();
        });
        TMainForm &f = StartWith(reg, kRegister);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(afterSkip, 2);
        QVERIFY(enterLeft);
        QCOMPARE(Column(f, colDesc).size(), 2);
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Skip Recurring Entry"));

        // The next day the two left are offered again; the skipped one never.
        QStringList rows;
        LaterWhenDue(rows);
        FClock->setDate(D("2026-03-16"));
        f.Recurring->CheckDate();
        QCOMPARE(rows, (QStringList{"2026-03-01 Rent", "2026-03-10 Phone"}));
        // Undoing the skip offers it again.
        f.EditMenu->mmEditUndo->trigger();
        QCOMPARE(f.Recurring->Book().Due(D("2026-03-16")).size(), size_t(3));
    }

    void enteredWithoutAsking()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        std::vector<TRecurringEntry> entries = Bills();
        for (TRecurringEntry &e : entries)
            e.automatic = true;
        entries[1].first = D("2026-03-10");
        entries.push_back(Monthly("Pay", "2026-03-14", 1500, true));
        entries.back().automatic = true;
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), RecurringFileText(entries).toUtf8());
        bool asked = false;
        WhenModal([&](QWidget *dlg) {
            asked = true;
            dlg->close();
        }, 300);
        TMainForm &f = StartWith(reg, kRegister);
        QTRY_COMPARE(f.StatusLabel->text(), QStringLiteral("3 recurring entries entered: Rent, Phone, Pay"));
        QTest::qWait(350);
        QVERIFY(!asked);
        QCOMPARE(Column(f, colDesc), (QStringList{"Opening", "Rent", "Phone", "Groceries", "Pay"}));
        QVERIFY(!f.isWindowModified());
        // A second load enters nothing again.
        FPrompts->answer(TModalResult::mrYes);
        f.mmFileReload->trigger();
        QCOMPARE(FPrompts->last().caption, QStringLiteral("Reload File"));
        QTest::qWait(50);
        QCOMPARE(Column(f, colDesc).size(), 5);
    }

    void makeRecurringFromTheCurrentEntry()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 kRegister + RegisterLine("2026-01-31", "Gym", "25.00", "\" \"", "1929.90", "Sport"));
        f.Doc().Table().SetCurrent(3, colDesc);
        QString desc, cat, amount, next;
        int unit = -1, day = 0;
        QDate first;
        WhenModal([&](QWidget *dlg) {
            auto *ed = qobject_cast<TRecurringEditor *>(dlg);
            if (!ed)
                return;
            SaveShot(ed, QStringLiteral("recurring-editor"));
            desc = ed->DescEdit->text();
            cat = ed->CatEdit->text();
            amount = ed->AmountEdit->text();
            unit = ed->cbUnit->currentIndex();
            day = ed->cbDay->currentData().toInt();
            first = ed->dtpFirst->date();
            next = ed->lblNext->text();
            ed->Buttons->button(QDialogButtonBox::Ok)->click();
        });
        f.Recurring->mmEditMakeRecurring->trigger();
        QCOMPARE(desc, QStringLiteral("Gym"));
        QCOMPARE(cat, QStringLiteral("Sport"));
        QCOMPARE(amount, QStringLiteral("25.00"));
        QCOMPARE(unit, int(TRepeatUnit::Months));
        QCOMPARE(day, 31);
        QCOMPARE(first, D("2026-02-28"));
        QCOMPARE(next, QStringLiteral("Monthly on the 31st; next on 2026-02-28."));
        // OK alone made the monthly bill; February's is due at the next check.
        const auto &entries = f.Recurring->Book().Entries();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].Occurrence(1), D("2026-03-31"));
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Make Recurring"));
        f.EditMenu->mmEditUndo->trigger();
        QVERIFY(f.Recurring->Book().Entries().empty());
        QCOMPARE(Column(f, colDesc).size(), 3);
    }

    void managingWindow()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        std::vector<TRecurringEntry> entries = Bills();
        entries[1].doneThrough = D("2026-03-10");
        entries.push_back(Monthly("Insurance", "2026-03-15", 90));
        entries.push_back(Monthly("Pay", "2026-03-25", 1500, true));
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), RecurringFileText(entries).toUtf8());
        WhenModal([](QWidget *dlg) {
            if (auto *form = qobject_cast<TDueForm *>(dlg))
                form->btnLater->click();
        });
        TMainForm &f = StartWith(reg, kRegister);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QStringList rows, status;
        QStringList afterEnter;
        WhenModal([&](QWidget *dlg) {
            auto *w = qobject_cast<TRecurringWindow *>(dlg);
            if (!w)
                return;
            SaveShot(w, QStringLiteral("recurring-window"));
            for (int r = 0; r < w->EntryList->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << w->EntryList->item(r, c)->text();
                rows << cells.join(QStringLiteral(" | "));
            }
            status << w->StatusLabel->text();
            // Enter Now on the rent: March, overdue, goes in.
            w->EntryList->setCurrentCell(0, 0);
            w->btnEnterNow->click();
            status << w->StatusLabel->text();
            afterEnter << w->EntryList->item(0, 3)->text() << w->EntryList->item(0, 4)->text();
            // Delete the insurance (asked first).
            FPrompts->answer(TModalResult::mrYes);
            w->EntryList->setCurrentCell(2, 0);
            w->btnDelete->click();
            afterEnter << QString::number(w->EntryList->rowCount());
            w->btnClose->click();
        });
        f.Recurring->mmDataRecurring->trigger();
        QCOMPARE(rows, (QStringList{
            "Rent | -700.00 | Monthly on the 1st | 2026-03-01 | overdue by 14 days",
            "Phone | -30.00 | Monthly on the 10th | 2026-04-10 | upcoming",
            "Insurance | -90.00 | Monthly on the 15th | 2026-03-15 | due",
            "Pay | 1,500.00 | Monthly on the 25th | 2026-03-25 | upcoming"}));
        // 1,954.90, less the overdue rent and the insurance due today, then
        // March's pay and April's rent, phone, insurance and pay.
        QCOMPARE(status.value(0), QStringLiteral("Forecast balance at the end of April 2026: 3,344.90"));
        QVERIFY2(status.value(1).startsWith(QStringLiteral("Entered Rent on 2026-03-01. Forecast balance")),
                 qPrintable(status.value(1)));
        QCOMPARE(afterEnter, (QStringList{"2026-04-01", "upcoming", "3"}));
        QCOMPARE(Column(f, colDesc), (QStringList{"Opening", "Rent", "Groceries"}));
        QCOMPARE(f.EditMenu->Stack()->count(), 2);
        QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Delete Recurring Entry"));
    }

    void forecastOnTheBalanceChart()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        std::vector<TRecurringEntry> entries = Bills();
        entries[0].doneThrough = D("2026-03-01");
        entries[1].doneThrough = D("2026-03-10");
        entries.push_back(Monthly("Pay", "2026-03-25", 500, true));
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), RecurringFileText(entries).toUtf8());
        TMainForm &f = StartWith(reg, kRegister);
        f.mmReportCharts->trigger();
        auto *w = f.findChild<TChartsWindow *>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *horizon = w->findChild<QComboBox *>(QStringLiteral("cbHorizon"));
        QVERIFY(horizon);
        QCOMPARE(horizon->currentText(), QStringLiteral("3 months"));
        horizon->setCurrentIndex(0);   // one month: to 2026-04-15
        w->Refresh();
        QTest::qWait(50);
        SaveShot(w, QStringLiteral("recurring-forecast"));
        QLineSeries *dashed = nullptr;
        QScatterSeries *lowest = nullptr;
        for (QAbstractSeries *series : w->BalanceView->chart()->series()) {
            if (series->name() == QLatin1String("Forecast"))
                dashed = qobject_cast<QLineSeries *>(series);
            if (series->name() == QLatin1String("Lowest"))
                lowest = qobject_cast<QScatterSeries *>(series);
        }
        QVERIFY(dashed);
        QVERIFY(lowest);
        QCOMPARE(dashed->pen().style(), Qt::DashLine);
        // From today's 1,954.90: pay on 25 March, rent on 1 April, phone on the 10th.
        QList<double> values;
        for (const QPointF &p : dashed->points())
            if (values.isEmpty() || values.last() != p.y())
                values << p.y();
        QCOMPARE(values, (QList<double>{1954.90, 2454.90, 1754.90, 1724.90}));
        QStringList labels;
        for (QGraphicsItem *item : w->BalanceView->chart()->childItems())
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                labels << text->text();
        QCOMPARE(labels, QStringList{"Lowest: 1,724.90 on 2026-04-10"});
        QCOMPARE(lowest->points().value(0).y(), 1724.90);
        QCOMPARE(dashed->points().last().x(), double(QDate(2026, 4, 16).startOfDay().toMSecsSinceEpoch()));
        // A new recurring entry is drawn at once.
        const size_t before = dashed->points().size();
        f.Recurring->Book().Add(Monthly("Gym", "2026-03-20", 25));
        QTRY_VERIFY([&] {
            for (QAbstractSeries *series : w->BalanceView->chart()->series())
                if (auto *line = qobject_cast<QLineSeries *>(series); line && line->name() == QLatin1String("Forecast"))
                    return line->points().size() > before;
            return false;
        }());
        // Last year's chart has none.
        w->btnLastYear->click();
        w->Refresh();
        for (QAbstractSeries *series : w->BalanceView->chart()->series())
            QVERIFY(series->name() != QLatin1String("Forecast"));
    }

    void brokenFileIsReportedAndKept()
    {
        const QString reg = Path(QStringLiteral("Home.lb"));
        const QByteArray broken = "version=1\n[entry]\ndescription=Rent\namount=lots\n";
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), broken);
        TMainForm &f = StartWith(reg, kRegister);
        QTRY_COMPARE(FPrompts->count(), 1);
        QCOMPARE(FPrompts->last().text, QStringLiteral("Cannot read %1, line 4: \"lots\" is not an amount above zero.")
                                            .arg(Path(QStringLiteral("Home.recurring"))));
        QString status;
        bool canAdd = true;
        WhenModal([&](QWidget *dlg) {
            auto *w = qobject_cast<TRecurringWindow *>(dlg);
            if (!w)
                return;
            status = w->StatusLabel->text();
            canAdd = w->btnNew->isEnabled();
            w->close();
        });
        f.Recurring->mmDataRecurring->trigger();
        QVERIFY(status.contains(QStringLiteral("line 4")));
        QVERIFY(!canAdd);
        QCOMPARE(ReadBytes(Path(QStringLiteral("Home.recurring"))), broken);
    }
};

QTEST_MAIN(TestRecurringWindows)
#include "tst_recurringwindows.moc"
