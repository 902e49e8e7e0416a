// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFindForm, the find dialog, and the Find / Find Next commands of the main window.
#include "find/Search.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDatePicker;
class TRegisterTable;
class TSettings;

class TFindForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindForm(QWidget *parent = nullptr);

    // The search text with surrounding blanks (characters up to the space) removed.
    QString FindText() const;
    void SetFindText(const QString &text);
    TDateTime FindDate() const;
    void SetFindDate(TDateTime date);
    TFindDateOpt FindDateOpt() const;
    void SetFindDateOpt(TFindDateOpt opt);
    TFindReconOpt FindReconOpt() const;
    void SetFindReconOpt(TFindReconOpt opt);
    TFindDir FindDirection() const;
    void SetFindDirection(TFindDir dir);
    bool FindWrap() const;
    void SetFindWrap(bool on);

    QLabel *Label1;
    QLineEdit *FindEdit;
    QGroupBox *gbDate;
    TDatePicker *dtpFindDate;
    QRadioButton *rbDateAny;
    QRadioButton *rbDateLT;
    QRadioButton *rbDateGT;
    QGroupBox *rgReconciled;
    QGroupBox *rgDirection;
    QCheckBox *cbWrap;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    // Closes with OK only when there is something to search for.
    void btnOKClick();

private:
    void FormCreate();

    QButtonGroup *FReconItems;
    QButtonGroup *FDirItems;
};

// The "Find" command: shows the dialog with the stored options; on OK keeps
// the chosen options (direction and wrap into the settings) and searches.
// Returns true when an entry was found (the window then focuses its grid).
bool RunFindCommand(QWidget *owner, TRegisterTable &table, TSettings &settings, TFindState &state);
// The "Find Next" command: repeats the last search, or runs "Find" when
// there has been none yet.
bool RunFindNextCommand(QWidget *owner, TRegisterTable &table, TSettings &settings,
                        TFindState &state);
