#include "support/ui/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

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
    }
    return QMessageBox::NoButton;
}

// A closed title bar answers Cancel, whatever buttons the dialog has.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool closedFromTitleBar = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (!clickedButton())
            closedFromTitleBar = true;
        QMessageBox::closeEvent(e);
    }
};

} // namespace

QMessageBox *QtPrompts::CreateDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                     TMsgDlgButtons buttons, QWidget *owner)
{
    auto *box = new TMessageBox(owner);
    box->setIcon(IconFor(type));
    box->setText(msg);
    box->setWindowTitle(caption.isEmpty() ? DefaultTitle(type) : caption);
    box->setWindowModality(Qt::ApplicationModal);
    for (TMsgDlgBtn b : {mbOK, mbYes, mbNo, mbCancel})
        if (buttons.testFlag(b))
            box->addButton(StandardFor(b));
    box->setDefaultButton(StandardFor(DefaultButton(buttons)));
    box->setEscapeButton(box->button(StandardFor(CancelButton(buttons))));
    return box;
}

void QtPrompts::PlaceDialog(QWidget *dialog, QWidget *owner)
{
    dialog->adjustSize();
    const QSize size = dialog->sizeHint().expandedTo(dialog->size());
    QScreen *screen = nullptr;
    QPoint pos;
    if (owner) {
        const QWidget *win = owner->window();
        QRect frame = win->frameGeometry();
        QPoint origin = frame.topLeft();
        if (origin.x() == 0 && origin.y() == 0)
            origin = win->mapToGlobal(QPoint(0, 0));
        pos = QPoint(origin.x() + frame.width() / 2 - size.width() / 2,
                     origin.y() + frame.height() / 2 - size.height() / 2);
        pos.setX(qMax(0, pos.x()));
        pos.setY(qMax(0, pos.y()));
        screen = win->screen();
    } else {
        screen = QGuiApplication::primaryScreen();
        if (screen)
            pos = screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    }
    if (screen) {
        const QRect work = screen->availableGeometry();
        if (pos.x() + size.width() > work.right() + 1)
            pos.setX(work.right() + 1 - size.width());
        if (pos.y() + size.height() > work.bottom() + 1)
            pos.setY(work.bottom() + 1 - size.height());
        pos.setX(qMax(work.left(), pos.x()));
        pos.setY(qMax(work.top(), pos.y()));
    }
    dialog->move(pos);
}

TModalResult QtPrompts::ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                      TMsgDlgButtons buttons, QObject *owner, int helpContext,
                                      const QString &helpFile)
{
    Q_UNUSED(helpContext) Q_UNUSED(helpFile)  // there is no help system to hand them to
    QWidget *ownerWidget = qobject_cast<QWidget *>(owner);
    if (!ownerWidget)
        ownerWidget = QApplication::activeWindow();
    QApplication::beep();
    auto *box = static_cast<TMessageBox *>(CreateDialog(msg, caption, type, buttons, ownerWidget));
    PlaceDialog(box, ownerWidget);
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    const bool closed = box->closedFromTitleBar;
    const QMessageBox::StandardButton sb = clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
    delete box;
    if (closed || !clicked)
        return TModalResult::mrCancel;
    switch (sb) {
    case QMessageBox::Ok: return TModalResult::mrOk;
    case QMessageBox::Yes: return TModalResult::mrYes;
    case QMessageBox::No: return TModalResult::mrNo;
    default: break;
    }
    return TModalResult::mrCancel;
}
