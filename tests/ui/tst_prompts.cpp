// SPDX-License-Identifier: GPL-3.0-or-later
// The message dialogs: default and cancel buttons, the answer to Enter,
// Escape and the title bar's close, the placement over the owner, plain text.
#include "support/MsgDlg.h"
#include "support/ui/QtPrompts.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// Opens message boxes through QtPrompts and checks what the user would see and get back: button
// roles, results, position, text and icon. A dialog blocks its caller until it is closed, so a
// test first queues an answer with AnswerNext or WhenModal and then makes the call that opens the
// box. Tests of free functions such as ConfirmYesNo hold a TRealPrompts, which registers a
// QtPrompts through Prompts::setInstance for the length of the test. Others build a box with
// CreateDialog and inspect it unshown, or call the static position functions with plain numbers.
Q_DECLARE_METATYPE(TModalResult)

namespace {

// Escape and CloseBox are kept apart because their results can differ: a Yes/No box is expected to
// answer mrNo to Escape but mrCancel to a close.
enum class TAnswer { Enter, Escape, CloseBox };

// Answers the next dialog as the user would.
void AnswerNext(TAnswer answer, QRect *seenGeometry = nullptr)
{
    // The callback runs later, while the dialog is open, so seenGeometry must point to something
    // that outlives the call that opens the dialog.
    WhenModal([answer, seenGeometry](QWidget *dlg) {
        if (seenGeometry)
            *seenGeometry = dlg->frameGeometry();
        // The key goes to the focused child, as real typing would. If the focus is elsewhere or
        // nowhere, the dialog itself gets it.
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus && dlg->isAncestorOf(focus) ? focus : dlg;
        switch (answer) {
        case TAnswer::Enter: QTest::keyClick(target, Qt::Key_Return); break;
        case TAnswer::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
        case TAnswer::CloseBox: dlg->close(); break;  // as the title bar's close does
        }
    });
}

// The installed dialogs, for the lifetime of a test.
struct TRealPrompts {
    // The member is constructed before this body runs and destroyed after the destructor's body,
    // so prompts is alive at both setInstance calls and null replaces the pointer before the
    // object goes.
    TRealPrompts() { Prompts::setInstance(&prompts); }
    ~TRealPrompts() { Prompts::setInstance(nullptr); }
    QtPrompts prompts;
};

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
    void wrappers();
    void placementRule_data();
    void placementRule();
    void keptOnWorkArea_data();
    void keptOnWorkArea();
    void placedOverOwner();
    void textAndTitle();
    void errorDialogLooks();
};

void TestPrompts::buttons_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("escapeButton");
    // A test column of this type needs the Q_DECLARE_METATYPE above. The button set itself travels
    // as int and is turned back with fromInt.
    QTest::addColumn<TModalResult>("onEnter");
    QTest::addColumn<TModalResult>("onEscape");
    QTest::addColumn<TModalResult>("onClose");

    using M = TModalResult;
    // A lone OK is both default and escape button, so Escape yields mrOk, while closing the box
    // still yields mrCancel.
    QTest::newRow("OK") << int(mbOK) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << M::mrOk << M::mrOk
                        << M::mrCancel;
    QTest::newRow("OK Cancel") << int(mbOK | mbCancel) << int(QMessageBox::Ok) << int(QMessageBox::Cancel)
                               << M::mrOk << M::mrCancel << M::mrCancel;
    // Without a Cancel button Escape falls to No. A close gives mrCancel, a result that no button
    // of this box stands for.
    QTest::newRow("Yes No") << int(mbYes | mbNo) << int(QMessageBox::Yes) << int(QMessageBox::No) << M::mrYes
                            << M::mrNo << M::mrCancel;
    QTest::newRow("Yes No Cancel") << int(mbYes | mbNo | mbCancel) << int(QMessageBox::Yes)
                                   << int(QMessageBox::Cancel) << M::mrYes << M::mrCancel << M::mrCancel;
}

void TestPrompts::buttons()
{
    QFETCH(int, set);
    QFETCH(int, defaultButton);
    QFETCH(int, escapeButton);
    QFETCH(TModalResult, onEnter);
    QFETCH(TModalResult, onEscape);
    QFETCH(TModalResult, onClose);
    const TMsgDlgButtons buttons = TMsgDlgButtons::fromInt(set);

    // The box has no parent to delete it, so the unique_ptr owns it.
    std::unique_ptr<QMessageBox> box(
        QtPrompts::CreateDialog(QStringLiteral("Question?"), QStringLiteral("Caption"),
                                TMsgDlgType::mtConfirmation, buttons, nullptr));
    // A button is one bit of the set, so the count of set bits is the count of buttons: Yes, No
    // and Cancel give 3. An extra or lost button shows up here.
    QCOMPARE(box->buttons().size(), qsizetype(qPopulationCount(uint(set))));
    // button() returns the box's own button object, so these two checks compare pointers, not
    // labels.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::StandardButton(defaultButton)));
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::StandardButton(escapeButton)));

    QtPrompts prompts;
    const auto ask = [&](TAnswer a) {
        AnswerNext(a);
        return prompts.ShowMsgDialog(QStringLiteral("Question?"), QStringLiteral("Caption"),
                                     TMsgDlgType::mtConfirmation, buttons, nullptr, 0, QString());
    };
    QCOMPARE(ask(TAnswer::Enter), onEnter);
    QCOMPARE(ask(TAnswer::Escape), onEscape);
    QCOMPARE(ask(TAnswer::CloseBox), onClose);
}

void TestPrompts::wrappers()
{
    TRealPrompts real;
    AnswerNext(TAnswer::Escape);
    QVERIFY(!ConfirmYesNo(QStringLiteral("Delete?"), QStringLiteral("Delete Entry"), nullptr));
    AnswerNext(TAnswer::CloseBox);
    // The dialog's result for a close is mrCancel, not mrNo. The wrapper must turn both into
    // false, or closing the box would count as consent.
    QVERIFY(!ConfirmYesNo(QStringLiteral("Delete?"), QStringLiteral("Delete Entry"), nullptr));
    AnswerNext(TAnswer::Enter);
    QVERIFY(ConfirmYesNo(QStringLiteral("Delete?"), QStringLiteral("Delete Entry"), nullptr));
    AnswerNext(TAnswer::Enter);
    QVERIFY(ConfirmOkCancel(QStringLiteral("Convert?"), QStringLiteral("Format Upgrade"), nullptr));
    AnswerNext(TAnswer::Escape);
    QVERIFY(!ConfirmOkCancel(QStringLiteral("Convert?"), QStringLiteral("Format Upgrade"), nullptr));
    AnswerNext(TAnswer::Escape);
    // This wrapper returns the modal result instead of a bool, which keeps No and Cancel distinct
    // for the caller.
    QCOMPARE(ConfirmYesNoCancel(QStringLiteral("Save?"), QStringLiteral("Save"), nullptr), TModalResult::mrCancel);
    AnswerNext(TAnswer::Enter);
    QCOMPARE(ConfirmYesNoCancel(QStringLiteral("Save?"), QStringLiteral("Save"), nullptr), TModalResult::mrYes);
    AnswerNext(TAnswer::CloseBox);
    QCOMPARE(ConfirmYesNoCancel(QStringLiteral("Save?"), QStringLiteral("Save"), nullptr), TModalResult::mrCancel);
    AnswerNext(TAnswer::Escape);
    ErrorMsg(QStringLiteral("Oops"), QStringLiteral("Error"), nullptr);  // returns once closed
}

void TestPrompts::placementRule_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("clientOrigin");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("pos");

    // x = 100 + 600/2 - 200/2 = 300 and y = 50 + 400/2 - 100/2 = 200. The client origin plays no
    // part here.
    QTest::newRow("centred") << QRect(100, 50, 600, 400) << QPoint(104, 80) << QSize(200, 100)
                             << QPoint(300, 200);
    // Halves are rounded down: 100 + 300 - 100 = 300 and 50 + 200 - 50 = 200, the same place as
    // with the even sizes.
    QTest::newRow("integer halves") << QRect(100, 50, 601, 401) << QPoint(104, 80) << QSize(201, 101)
                                    << QPoint(300, 200);
    // 10 + 50 - 150 = -90, which is raised to 0 so that the dialog's left side stays visible.
    QTest::newRow("near the left edge, narrower than the dialog")
        << QRect(10, 50, 100, 400) << QPoint(14, 80) << QSize(300, 100) << QPoint(0, 200);
    // y = -200 + 50 - 75 = -225 is raised to 0, while x = 300 + 200 - 100 = 400 stays.
    QTest::newRow("above the top") << QRect(300, -200, 400, 100) << QPoint(304, -170) << QSize(200, 150)
                                   << QPoint(400, 0);
    // With the owner's corner at exactly 0,0 the client origin becomes the base: 4 + 300 - 100 =
    // 204 and 30 + 200 - 50 = 180.
    QTest::newRow("at 0,0: the client area's origin")
        << QRect(0, 0, 600, 400) << QPoint(4, 30) << QSize(200, 100) << QPoint(204, 180);
    // Top is 50, so the owner's own corner remains the base and x is 0 + 300 - 100 = 200, not 204.
    QTest::newRow("only left 0 is no reason") << QRect(0, 50, 600, 400) << QPoint(4, 80) << QSize(200, 100)
                                               << QPoint(200, 200);
}

void TestPrompts::placementRule()
{
    QFETCH(QRect, owner);
    QFETCH(QPoint, clientOrigin);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, pos);
    QCOMPARE(QtPrompts::OwnerCentredPos(owner, clientOrigin, dialog), pos);
}

void TestPrompts::keptOnWorkArea_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("kept");
    const QRect work(0, 0, 1000, 700);
    QTest::newRow("inside") << QPoint(10, 10) << QSize(200, 100) << QPoint(10, 10);
    // The right edge would be at 1100, so x moves back to 1000 - 200 = 800. The bottom works alike
    // in the next row: 700 - 100 = 600.
    QTest::newRow("past the right") << QPoint(900, 10) << QSize(200, 100) << QPoint(800, 10);
    QTest::newRow("past the bottom") << QPoint(10, 650) << QSize(200, 100) << QPoint(10, 600);
    // Aligning to the right and bottom would give -200 and -100. The top left corner wins, so the
    // start of the dialog stays reachable.
    QTest::newRow("larger than the area") << QPoint(50, 50) << QSize(1200, 800) << QPoint(0, 0);
}

void TestPrompts::keptOnWorkArea()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QPoint, kept);
    QCOMPARE(QtPrompts::KeepOnWorkArea(pos, size, QRect(0, 0, 1000, 700)), kept);
}

void TestPrompts::placedOverOwner()
{
    TRealPrompts real;
    QWidget owner;
    // The owner's middle is near x = 53, so a dialog wider than about 106 would start left of the
    // screen and must be moved to 0.
    owner.setGeometry(8, 120, 90, 300);  // near the left edge, narrower than any dialog
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QRect seen;
    AnswerNext(TAnswer::Enter, &seen);
    WarningMsg(QStringLiteral("A message that is wider than its owner window."), QStringLiteral("Warning"),
               &owner);
    // A default QRect is invalid, so this proves that the callback ran and recorded a geometry.
    QVERIFY(seen.isValid());
    const QRect frame = owner.frameGeometry();
    QCOMPARE(seen.x(), 0);
    QCOMPARE(seen.y(), qMax(0, frame.y() + frame.height() / 2 - seen.height() / 2));

    // Without an owner: centred on the screen's work area.
    AnswerNext(TAnswer::Enter, &seen);
    InfoMsg(QStringLiteral("No owner."), QStringLiteral("Information"), nullptr);
    // The available geometry leaves out space taken by task bars and panels.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(seen.center().x() / 4, work.center().x() / 4);  // within rounding of the halves
    QCOMPARE(seen.center().y() / 4, work.center().y() / 4);
}

void TestPrompts::textAndTitle()
{
    // Markup and line breaks from a message are shown as they are.
    std::unique_ptr<QMessageBox> box(QtPrompts::CreateDialog(QStringLiteral("<b>Home</b>.lb\r\nsecond line"),
                                                             QStringLiteral("Format Upgrade"),
                                                             TMsgDlgType::mtConfirmation, mbOK | mbCancel, nullptr));
    // QMessageBox's default AutoText would detect the tags and render them as bold text.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // The tags survive, but the carriage return is dropped: \r\n arrives as a single \n.
    QCOMPARE(box->text(), QStringLiteral("<b>Home</b>.lb\nsecond line"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Format Upgrade"));
    QCOMPARE(box->icon(), QMessageBox::Question);

    const struct {
        TMsgDlgType type;
        QMessageBox::Icon icon;
        const char *title;
    } types[] = {{TMsgDlgType::mtWarning, QMessageBox::Warning, "Warning"},
                 {TMsgDlgType::mtError, QMessageBox::Critical, "Error"},
                 {TMsgDlgType::mtInformation, QMessageBox::Information, "Information"},
                 {TMsgDlgType::mtConfirmation, QMessageBox::Question, "Confirm"},
                 {TMsgDlgType::mtCustom, QMessageBox::NoIcon, ""}};
    for (const auto &t : types) {
        // With no caption given, the title has to come from the dialog type.
        std::unique_ptr<QMessageBox> b(QtPrompts::CreateDialog(QStringLiteral("x"), QString(), t.type, mbOK, nullptr));
        QCOMPARE(b->icon(), t.icon);
        // An entry with an empty title has just its icon checked.
        if (*t.title)
            QCOMPARE(b->windowTitle(), QString::fromLatin1(t.title));
    }
}

void TestPrompts::errorDialogLooks()
{
    // The multi-category message, as the register shows it.
    TRealPrompts real;
    QWidget owner;
    owner.resize(640, 420);
    owner.move(80, 60);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QSize size;
    bool hasOk = false;
    WhenModal([&](QWidget *dlg) {
        auto *box = qobject_cast<QMessageBox *>(dlg);
        // Stays false if the dialog is no QMessageBox or has any button besides OK.
        hasOk = box && box->button(QMessageBox::Ok) && box->buttons().size() == 1;
        // Size and picture are taken while the dialog is open. The results are kept in locals and
        // checked after ErrorMsg returns.
        size = dlg->size();
        const QPixmap shot = dlg->grab();
        QVERIFY(!shot.isNull());
        SaveShot(dlg, QStringLiteral("msgdlg"));
        // This comes last because it closes the dialog that the steps above still use.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    ErrorMsg(QStringLiteral("The following entries are missing remainder categories:\r\n"
                            "2024-01-02 Groceries: Food=10;\r\n"
                            "2024-01-04 Car repair: Parts=120.00;Labor=80.00"),
             QStringLiteral("Multi-Category Errors"), &owner);
    QVERIFY(hasOk);
    QVERIFY(size.width() > 200 && size.height() > 60);
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
