// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MsgDlg.h"

namespace {
class SilentPrompts final : public Prompts {
public:
    TModalResult ShowMsgDialog(const QString &, const QString &, TMsgDlgType,
                               TMsgDlgButtons buttons, QObject *, int, const QString &) override
    {
        switch (CancelButton(buttons)) {
        case mbOK: return TModalResult::mrOk;
        case mbYes: return TModalResult::mrYes;
        case mbNo: return TModalResult::mrNo;
        case mbCancel: case mbDefaultNo: break;
        }
        return TModalResult::mrCancel;
    }
};
SilentPrompts silentPrompts;
// Never null, since setInstance puts the silent prompts back for nullptr; instance() can
// dereference it unchecked.
Prompts *current = &silentPrompts;
} // namespace

Prompts &Prompts::instance() { return *current; }
void Prompts::setInstance(Prompts *prompts) { current = prompts ? prompts : &silentPrompts; }

TMsgDlgBtn DefaultButton(TMsgDlgButtons buttons)
{
    if (buttons.testFlag(mbOK))
        return mbOK;
    return buttons.testFlag(mbDefaultNo) && buttons.testFlag(mbNo) ? mbNo : mbYes;
}

TMsgDlgBtn CancelButton(TMsgDlgButtons buttons)
{
    if (buttons.testFlag(mbCancel))
        return mbCancel;
    if (buttons.testFlag(mbNo))
        return mbNo;
    return mbOK;
}

TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                           TMsgDlgButtons buttons, QObject *owner, int helpContext,
                           const QString &helpFile)
{
    return Prompts::instance().ShowMsgDialog(msg, caption, type, buttons, owner, helpContext, helpFile);
}

void WarningMsg(const QString &msg, const QString &caption, QObject *owner)
{
    ShowMsgDialog(msg, caption, TMsgDlgType::mtWarning, mbOK, owner);
}

void ErrorMsg(const QString &msg, const QString &caption, QObject *owner)
{
    ShowMsgDialog(msg, caption, TMsgDlgType::mtError, mbOK, owner);
}

void InfoMsg(const QString &msg, const QString &caption, QObject *owner)
{
    ShowMsgDialog(msg, caption, TMsgDlgType::mtInformation, mbOK, owner);
}

bool ConfirmOkCancel(const QString &msg, const QString &caption, QObject *owner)
{
    // Anything but mrOk counts as a refusal.
    return ShowMsgDialog(msg, caption, TMsgDlgType::mtConfirmation, mbOK | mbCancel, owner)
           == TModalResult::mrOk;
}

bool ConfirmYesNo(const QString &msg, const QString &caption, QObject *owner)
{
    return ShowMsgDialog(msg, caption, TMsgDlgType::mtConfirmation, mbYes | mbNo, owner)
           == TModalResult::mrYes;
}

TModalResult ConfirmYesNoCancel(const QString &msg, const QString &caption, QObject *owner)
{
    // The whole result goes back, because a bool could not tell No from Cancel.
    return ShowMsgDialog(msg, caption, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, owner);
}

bool ConfirmYesNoDefaultNo(const QString &msg, const QString &caption, QObject *owner)
{
    return ShowMsgDialog(msg, caption, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbDefaultNo, owner)
           == TModalResult::mrYes;
}
