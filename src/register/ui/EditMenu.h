// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TEditMenu, the Edit menu: undo and redo of the register's commands over a
// QUndoStack, and the grid's Delete Entry, Move Up and Move Down.
//
// The document notes what each command changed (TUndoRecord); every finished
// record becomes one command on the stack here. A load outside a command
// (Open, New, a recent file, a split) clears the stack; Reload is a step.
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QUndoStack;
class QWidget;
class TRegisterDoc;

struct TEditMenuCommands {
    // Runs a command with the window's error report; false when it failed.
    TCommandRunner run;
    std::function<void()> deleteEntry, moveUp, moveDown;
};

class TEditMenu : public QObject {
    Q_OBJECT
public:
    // Puts the menu "Ed&it" into the bar before the menu before; grid is the
    // widget in which Delete, Alt+Up and Alt+Down act.
    TEditMenu(QWidget *window, QMenuBar *bar, QMenu *before, QWidget *grid, TRegisterDoc &doc,
              TEditMenuCommands commands);
    ~TEditMenu() override;

    QUndoStack *Stack() const { return FStack; }
    QMenu *Menu() const { return FMenu; }
    void Undo();
    void Redo();

    QAction *mmEditUndo = nullptr, *mmEditRedo = nullptr, *mmEditDelete = nullptr, *mmEditMoveUp = nullptr,
            *mmEditMoveDown = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateTexts();
    void Step(bool undo);

    QWidget *FWindow;
    QWidget *FGrid;
    TRegisterDoc &FDoc;
    TEditMenuCommands FCommands;
    QUndoStack *FStack;
    QMenu *FMenu;
    QString FError;  // what the last undo or redo failed with
};
