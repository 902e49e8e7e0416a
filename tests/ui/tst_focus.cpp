// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus is plain to see on every focusable control of the main
// window, under Fusion and under the plain Windows style: by pixels, each
// control looks different with the focus than without it, and the grid
// and the Enter button show the highlight colour when focused.
#include "MainFormTest.h"
#include "support/ui/AppStyle.h"
#include "support/ui/DatePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

namespace {

QImage Shot(QWidget *w)
{
    QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the colour (within a small distance) in the image.
int CountColour(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

} // namespace

class TestFocus : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("Fusion") << "Fusion";
        QTest::newRow("Windows") << "Windows";
    }

    void focusIsVisible()
    {
        QFETCH(QString, style);
        QApplication::setStyle(QStyleFactory::create(style));
        InstallAppStyle();
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2026-01-02", "Market", "10.00", "\" \"", "-10.00", "Food"));
        f.activateWindow();
        QTRY_VERIFY(f.isActiveWindow());
        const QColor highlight = f.palette().color(QPalette::Highlight);

        // Tab past Clear Fields lands in the grid, which shows it.
        f.cbClearFields->setFocus(Qt::TabFocusReason);
        const QImage gridBefore = Shot(f.MainGrid);
        QTest::keyClick(f.cbClearFields, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.MainGrid));
        const QImage gridAfter = Shot(f.MainGrid);
        QVERIFY(gridBefore != gridAfter);
        // The frame round the whole grid: its left edge, half way down.
        const QColor edge(gridAfter.pixel(0, gridAfter.height() / 2));
        QVERIFY2(CountColour(gridAfter.copy(0, 0, 1, gridAfter.height()), highlight) > gridAfter.height() * 3 / 4,
                 qPrintable(edge.name()));
        QVERIFY(CountColour(gridBefore.copy(0, 0, 1, gridBefore.height()), highlight) < gridBefore.height() / 4);
        SaveShot(&f, QStringLiteral("focus-grid-") + style);

        // The Enter button, also the window's default button.
        f.DescEdit->setFocus();
        const QImage buttonBefore = Shot(f.btnEnter);
        f.btnEnter->setFocus(Qt::TabFocusReason);
        const QImage buttonAfter = Shot(f.btnEnter);
        QVERIFY(buttonBefore != buttonAfter);
        QVERIFY(CountColour(buttonAfter, highlight) > CountColour(buttonBefore, highlight) + buttonAfter.width());

        // Every other control of the panel looks different with the focus.
        const QList<QWidget *> controls{f.DescEdit, f.DateEdit->edit(), f.AmountEdit, f.cbDeposit,
                                        f.CheckNoEdit, f.CatEdit, f.cbClearFields};
        for (QWidget *w : controls) {
            f.MainGrid->setFocus();
            const QImage before = Shot(w);
            w->setFocus(Qt::TabFocusReason);
            const QImage after = Shot(w);
            QVERIFY2(before != after, qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));
        }
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
