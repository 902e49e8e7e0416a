// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPrefsForm, the preferences dialog: backups, the default category and its rule, the
// opening-balance text, the column-width reset and the program's web page.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDatePicker;
class TSettings;
class TSettingsList;

class TPrefsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrefsForm(QWidget *parent = nullptr);

    // The main window's settings list, edited in place (not owned, never copied).
    TSettingsList *Settings = nullptr;
    // The main window's AssignDefaultColWidths.
    std::function<void()> ResetColumns;

    // The page the Website button opens: the address the program was built
    // with, or else the User Guide installed with it as a file: URL (see
    // WebsiteAddress in shell/AppInfo.h).
    static QString WebsiteAddress();

    QGroupBox *Backups;
    QLineEdit *BackupDirEdit;
    QPushButton *btnBackupDir;
    TDatePicker *dtpBackupDate;
    QSpinBox *BackupCountSpin;
    QLineEdit *CatEdit;
    QCheckBox *cbRequireCat;
    QCheckBox *cbCategoryRefunds;
    QLineEdit *InitialEntryEdit;
    QPushButton *btnResetCols;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnWebsite;

public slots:
    // Fills the controls from Settings (runs when the dialog is shown).
    void FormShow();
    void btnOKClick();
    void btnBackupDirClick();
    void btnResetColsClick();
    void btnWebsiteClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// The "Preferences..." command: shows the dialog over owner on the settings
// list of settings; resetColumns is the window's AssignDefaultColWidths.
void RunPrefsCommand(QWidget *owner, TSettings &settings, std::function<void()> resetColumns);
