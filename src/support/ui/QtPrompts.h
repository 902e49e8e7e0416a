#pragma once
// The message prompts shown as real dialogs.
#include "support/MsgDlg.h"

class QMessageBox;
class QWidget;

class QtPrompts : public Prompts {
public:
    TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, QObject *owner, int helpContext,
                               const QString &helpFile) override;

    // Builds the dialog without showing it (for tests and screenshots).
    static QMessageBox *CreateDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                     TMsgDlgButtons buttons, QWidget *owner);
    // Places the dialog over its owner by the program's rule.
    static void PlaceDialog(QWidget *dialog, QWidget *owner);
};
