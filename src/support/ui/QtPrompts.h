// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message prompts shown as real dialogs: icon by type, default (Enter)
// and cancel (Escape) buttons by the prompt rules, caption as the title,
// placed over the window that asks.
#include "support/MsgDlg.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QMessageBox;
class QWidget;

class QtPrompts : public Prompts {
public:
    TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, QObject *owner, int helpContext,
                               const QString &helpFile) override;

    // Builds the dialog without showing it (for tests and screenshots). When
    // shown, it places itself over owner by PlaceDialog, once its size is final.
    static QMessageBox *CreateDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                     TMsgDlgButtons buttons, QWidget *owner);
    // Places the dialog over its owner by the program's rule (or centres it
    // on the screen without an owner).
    static void PlaceDialog(QWidget *dialog, QWidget *owner);
    // The rule itself: the owner's frame and, when the frame is at (0, 0),
    // the screen position of its client area; the result before it is kept
    // on the work area.
    static QPoint OwnerCentredPos(const QRect &ownerFrame, const QPoint &ownerClientOrigin,
                                  const QSize &dialog);
    // Moves a rectangle as little as needed to lie wholly on the work area.
    static QPoint KeepOnWorkArea(const QPoint &pos, const QSize &size, const QRect &work);
    // The result a dialog gave when it closed: the button clicked, Cancel
    // when it was closed from its title bar or without a button.
    static TModalResult ResultOf(QMessageBox *box);
};
