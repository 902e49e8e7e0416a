// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message prompts and Prompts, the implementation behind them.
// The document logic asks every question and shows every message through
// these functions; the window layer installs the Prompts that show real
// dialogs, tests install a recording fake.
#include <QFlags>
#include <QString>

class QObject;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// mbDefaultNo is no button: with mbNo it makes No the default (a question
// whose Yes could lose data).
enum TMsgDlgBtn { mbOK = 0x1, mbCancel = 0x2, mbYes = 0x4, mbNo = 0x8, mbDefaultNo = 0x10 };
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum class TModalResult { mrOk, mrCancel, mrYes, mrNo };

class Prompts {
public:
    virtual ~Prompts() = default;
    // Shows one modal message and returns the button chosen. owner is the
    // window that asks (a QWidget in the program), or nullptr.
    virtual TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                       TMsgDlgButtons buttons, QObject *owner, int helpContext,
                                       const QString &helpFile) = 0;

    static Prompts &instance();
    // The caller keeps ownership; nullptr restores the default, which answers
    // every question with its cancel button and shows nothing.
    static void setInstance(Prompts *prompts);
};

TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                           TMsgDlgButtons buttons, QObject *owner, int helpContext = 0,
                           const QString &helpFile = QString());
void WarningMsg(const QString &msg, const QString &caption, QObject *owner);
void ErrorMsg(const QString &msg, const QString &caption, QObject *owner);
void InfoMsg(const QString &msg, const QString &caption, QObject *owner);
bool ConfirmOkCancel(const QString &msg, const QString &caption, QObject *owner);
bool ConfirmYesNo(const QString &msg, const QString &caption, QObject *owner);
TModalResult ConfirmYesNoCancel(const QString &msg, const QString &caption, QObject *owner);
// ConfirmYesNo with No as the default button.
bool ConfirmYesNoDefaultNo(const QString &msg, const QString &caption, QObject *owner);

// The default and cancel buttons of a button set, by the prompt rules:
// default = OK when present, else No when mbDefaultNo is given, else Yes; cancel = Cancel, else No, else OK.
TMsgDlgBtn DefaultButton(TMsgDlgButtons buttons);
TMsgDlgBtn CancelButton(TMsgDlgButtons buttons);
