// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

QMessageBox::Icon IconFor(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QString DefaultTitle(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return QApplication::applicationName();
}

QMessageBox::StandardButton StandardFor(TMsgDlgBtn b)
{
    switch (b) {
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbDefaultNo: break;
    }
    return QMessageBox::NoButton;
}

// Remembers a close from the title bar (which answers Cancel whatever the
// buttons), and places itself when shown, when its size is final.
class TMessageBox : public QMessageBox {
public:
    TMessageBox(QWidget *parent, QWidget *placeOver) : QMessageBox(parent), FPlaceOver(placeOver) {}
    bool closedFromTitleBar = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (!clickedButton())
            closedFromTitleBar = true;
        QMessageBox::closeEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        if (!e->spontaneous())
            KeepLinesWhole();
        QMessageBox::showEvent(e);
        if (!e->spontaneous())
            QtPrompts::PlaceDialog(this, FPlaceOver);
    }

private:
    // QMessageBox wraps any text wider than half the screen (at most 500
    // pixels), which breaks a heading such as "The following entries are
    // missing remainder categories:" in two. The program's messages are made
    // of lines meant to stand whole, so the label asks for the width of its
    // longest line while that stays well within the screen; the box then
    // sizes itself to it.
    void KeepLinesWhole()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label || !screen())
            return;
        ensurePolished();
        label->ensurePolished();
        const bool wrap = label->wordWrap();
        label->setWordWrap(false);
        const int whole = label->sizeHint().width();
        label->setWordWrap(wrap);
        if (whole <= qMin(screen()->availableGeometry().width() * 3 / 4, 900))
            label->setMinimumWidth(whole);
    }

public:

private:
    QPointer<QWidget> FPlaceOver;
};

} // namespace

QMessageBox *QtPrompts::CreateDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                     TMsgDlgButtons buttons, QWidget *owner)
{
    // Without an owner the dialog still stays above the program's window.
    QWidget *parent = owner ? owner->window() : QApplication::activeWindow();
    auto *box = new TMessageBox(parent, owner);
    box->setIcon(IconFor(type));
    // Messages quote file names, descriptions and categories, which must
    // never be taken for markup; line breaks may be CR LF.
    box->setTextFormat(Qt::PlainText);
    QString text = msg;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setText(text);
    box->setWindowTitle(caption.isEmpty() ? DefaultTitle(type) : caption);
    box->setWindowModality(Qt::ApplicationModal);
    for (TMsgDlgBtn b : {mbOK, mbYes, mbNo, mbCancel})
        if (buttons.testFlag(b))
            box->addButton(StandardFor(b));
    if (auto *def = qobject_cast<QPushButton *>(box->button(StandardFor(DefaultButton(buttons)))))
        box->setDefaultButton(def);
    if (QAbstractButton *esc = box->button(StandardFor(CancelButton(buttons))))
        box->setEscapeButton(esc);
    return box;
}

QPoint QtPrompts::OwnerCentredPos(const QRect &ownerFrame, const QPoint &ownerClientOrigin,
                                  const QSize &dialog)
{
    QPoint origin = ownerFrame.topLeft();
    if (origin.x() == 0 && origin.y() == 0)
        origin = ownerClientOrigin;
    // Integer halves, as in the rule; a negative position becomes 0.
    QPoint pos(origin.x() + ownerFrame.width() / 2 - dialog.width() / 2,
               origin.y() + ownerFrame.height() / 2 - dialog.height() / 2);
    pos.setX(qMax(0, pos.x()));
    pos.setY(qMax(0, pos.y()));
    return pos;
}

QPoint QtPrompts::KeepOnWorkArea(const QPoint &pos, const QSize &size, const QRect &work)
{
    QPoint p = pos;
    if (p.x() + size.width() > work.x() + work.width())
        p.setX(work.x() + work.width() - size.width());
    if (p.y() + size.height() > work.y() + work.height())
        p.setY(work.y() + work.height() - size.height());
    p.setX(qMax(work.left(), p.x()));
    p.setY(qMax(work.top(), p.y()));
    return p;
}

void QtPrompts::PlaceDialog(QWidget *dialog, QWidget *owner)
{
    if (!dialog->isVisible())
        dialog->adjustSize();
    // The outer size once the window system has given the frame, as move()
    // places the frame.
    const QSize size = dialog->frameGeometry().size();
    QPoint pos;
    QScreen *screen = nullptr;
    if (owner) {
        const QWidget *win = owner->window();
        pos = OwnerCentredPos(win->frameGeometry(), win->mapToGlobal(QPoint(0, 0)), size);
        screen = QGuiApplication::screenAt(pos + QPoint(size.width() / 2, size.height() / 2));
        if (!screen)
            screen = win->screen();
    } else {
        screen = QGuiApplication::primaryScreen();
        if (screen)
            pos = screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    }
    if (screen)
        pos = KeepOnWorkArea(pos, size, screen->availableGeometry());
    dialog->move(pos);
}

TModalResult QtPrompts::ResultOf(QMessageBox *box)
{
    const auto *tb = dynamic_cast<TMessageBox *>(box);
    QAbstractButton *clicked = box->clickedButton();
    if ((tb && tb->closedFromTitleBar) || !clicked)
        return TModalResult::mrCancel;
    switch (box->standardButton(clicked)) {
    case QMessageBox::Ok: return TModalResult::mrOk;
    case QMessageBox::Yes: return TModalResult::mrYes;
    case QMessageBox::No: return TModalResult::mrNo;
    default: break;
    }
    return TModalResult::mrCancel;
}

TModalResult QtPrompts::ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                      TMsgDlgButtons buttons, QObject *owner, int helpContext,
                                      const QString &helpFile)
{
    Q_UNUSED(helpContext) Q_UNUSED(helpFile)  // there is no help system to hand them to
    QWidget *ownerWidget = qobject_cast<QWidget *>(owner);
    // The alert sounds before the dialog shows; the platform has one sound.
    QApplication::beep();
    QMessageBox *box = CreateDialog(msg, caption, type, buttons, ownerWidget);
    box->exec();
    const TModalResult result = ResultOf(box);
    delete box;
    return result;
}
