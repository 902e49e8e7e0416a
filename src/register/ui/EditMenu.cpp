// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/EditMenu.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One recorded command. Pushing it does nothing (the command already ran);
// a failure while undoing or redoing (a save that did not succeed) is kept
// for the menu to report, as Qt's stack cannot pass exceptions on.
class TRecordCommand : public QUndoCommand {
public:
    TRecordCommand(TRegisterDoc &doc, std::unique_ptr<TUndoRecord> record, QString &error)
        : QUndoCommand(record->Name()), FDoc(doc), FRecord(std::move(record)), FError(error) {}

    void undo() override { Run(false); }
    void redo() override
    {
        if (FPushed)
            Run(true);
        FPushed = true;
    }

private:
    void Run(bool forward)
    {
        try {
            if (forward)
                FDoc.RedoRecord(*FRecord);
            else
                FDoc.UndoRecord(*FRecord);
        } catch (const std::exception &) {
            const TFailure failure = FailureOf();
            if (!failure.Cancelled())   // the user said no at a question: nothing to report
                FError = failure.message;
        }
    }

public:
    // The step's changes were saved by a later command that changed nothing.
    void MarkSaved() { FRecord->Saved = true; }

private:
    TRegisterDoc &FDoc;
    std::unique_ptr<TUndoRecord> FRecord;
    QString &FError;
    bool FPushed = false;
};

QAction *AddItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                 Qt::ShortcutContext context)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(context);
    menu->addAction(a);
    return a;
}

} // namespace

TEditMenu::TEditMenu(QWidget *window, QMenuBar *bar, QMenu *before, QWidget *grid, TRegisterDoc &doc,
                     TEditMenuCommands commands)
    : QObject(window), FWindow(window), FGrid(grid), FDoc(doc), FCommands(std::move(commands)), FStack(new QUndoStack(this))
{
    FStack->setUndoLimit(100);
    FMenu = new QMenu(QStringLiteral("Ed&it"), window);
    FMenu->setObjectName(QStringLiteral("mmEdit"));
    bar->insertMenu(before ? before->menuAction() : nullptr, FMenu);

    mmEditUndo = AddItem(FMenu, "mmEditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace),
                         Qt::WindowShortcut);
    mmEditRedo = AddItem(FMenu, "mmEditRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                         Qt::WindowShortcut);
    FMenu->addSeparator();
    // These act on the grid's current entry, and their keys only in the grid
    // itself (not in a cell editor, where Delete and Alt+arrows edit the text).
    mmEditDelete = AddItem(FMenu, "mmEditDelete", QStringLiteral("&Delete Entry"), QKeySequence(Qt::Key_Delete),
                           Qt::WidgetShortcut);
    mmEditMoveUp = AddItem(FMenu, "mmEditMoveUp", QStringLiteral("Move U&p"), QKeySequence(Qt::ALT | Qt::Key_Up),
                           Qt::WidgetShortcut);
    mmEditMoveDown = AddItem(FMenu, "mmEditMoveDown", QStringLiteral("Move Do&wn"),
                             QKeySequence(Qt::ALT | Qt::Key_Down), Qt::WidgetShortcut);
    mmEditUndo->setStatusTip(QStringLiteral("Takes back the last change to the register"));
    mmEditRedo->setStatusTip(QStringLiteral("Makes the change that was taken back again"));
    grid->addAction(mmEditDelete);
    grid->addAction(mmEditMoveUp);
    grid->addAction(mmEditMoveDown);

    connect(mmEditUndo, &QAction::triggered, this, &TEditMenu::Undo);
    connect(mmEditRedo, &QAction::triggered, this, &TEditMenu::Redo);
    auto run = [this](const std::function<void()> &fn) {
        return [this, fn] {
            if (fn)
                FCommands.run(fn);
        };
    };
    connect(mmEditDelete, &QAction::triggered, this, run(FCommands.deleteEntry));
    connect(mmEditMoveUp, &QAction::triggered, this, run(FCommands.moveUp));
    connect(mmEditMoveDown, &QAction::triggered, this, run(FCommands.moveDown));

    connect(FStack, &QUndoStack::indexChanged, this, &TEditMenu::UpdateTexts);
    connect(FStack, &QUndoStack::cleanChanged, this, &TEditMenu::UpdateTexts);
    UpdateTexts();

    FDoc.OnRecorded = [this](std::unique_ptr<TUndoRecord> record) {
        FStack->push(new TRecordCommand(FDoc, std::move(record), FError));
    };
    FDoc.OnHistoryLost = [this] { FStack->clear(); UpdateTexts(); };
    FDoc.OnSavedUnchanged = [this] {
        if (FStack->index() > 0)
            static_cast<TRecordCommand *>(const_cast<QUndoCommand *>(FStack->command(FStack->index() - 1)))->MarkSaved();
    };

    // Inside a text box the undo and redo keys keep the box's own undo.
    qApp->installEventFilter(this);
}

TEditMenu::~TEditMenu()
{
    qApp->removeEventFilter(this);
    FDoc.OnRecorded = nullptr;
    FDoc.OnHistoryLost = nullptr;
    FDoc.OnSavedUnchanged = nullptr;
}

void TEditMenu::UpdateTexts()
{
    const QString undo = FStack->canUndo() ? FStack->undoText() : QString();
    const QString redo = FStack->canRedo() ? FStack->redoText() : QString();
    mmEditUndo->setText(undo.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + undo);
    mmEditRedo->setText(redo.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + redo);
    mmEditUndo->setEnabled(FStack->canUndo());
    mmEditRedo->setEnabled(FStack->canRedo());
}

void TEditMenu::Step(bool undo)
{
    FCommands.run([this, undo] {
        if (undo ? !FStack->canUndo() : !FStack->canRedo())
            return;
        // An open cell editor commits its text first, so that it cannot
        // land on a row the step moves.
        if (QWidget *fw = QApplication::focusWidget(); fw && FGrid && FGrid != fw && FGrid->isAncestorOf(fw))
            FGrid->setFocus();
        FError.clear();
        if (undo)
            FStack->undo();
        else
            FStack->redo();
        if (!FError.isEmpty())
            throw AppError(std::exchange(FError, QString()));
    });
}

void TEditMenu::Undo() { Step(true); }

void TEditMenu::Redo() { Step(false); }

bool TEditMenu::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || box->window() != FWindow)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(ke->keyCombination());
    const bool isUndo = pressed == mmEditUndo->shortcut();
    const bool isRedo = pressed == mmEditRedo->shortcut();
    if (!isUndo && !isRedo)
        return false;
    if (type == QEvent::ShortcutOverride) {
        ke->accept();  // the box takes the key: the menu's shortcut does not fire
        return true;
    }
    if (!box->isReadOnly()) {
        if (isUndo)
            box->undo();
        else
            box->redo();
    }
    return true;
}
