// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/PrefsUnit.h"
#include "shell/AppInfo.h"
#include "support/ui/Named.h"
#include "shell/Settings.h"
#include "shell/SettingsList.h"
#include "support/Bool.h"
#include "support/Clock.h"
#include "support/Dates.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/Shell.h"
#include "support/Strings.h"
#include "support/ui/DatePicker.h"
#include "support/ui/FileDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QShowEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QtGlobal>

namespace {

// The dialog's geometry is given for a 13-pixel font line. Every position
// and size is multiplied by one factor, large enough for this font's line
// height and for the widest texts to fit their boxes, so the proportions
// stay as designed.
class TLayoutScale {
public:
    // Starts at 1.0 and is only ever raised by Fit, so the dialog never gets smaller than designed
    // and the order of the Fit calls does not matter. All of them must come before the first
    // Place, which uses the factor as it stands at that moment.
    double s = 1.0;
    void Fit(double needed, double designed)
    {
        if (designed > 0)
            s = qMax(s, needed / designed);
    }
    // Rounds to the nearest pixel for the non-negative values used here: with s = 1.5, 21 gives
    // 31.5, plus 0.5 is 32.
    int operator()(int v) const { return int(v * s + 0.5); }
    void Place(QWidget *w, int x, int y, int width, int height) const
    {
        w->setGeometry((*this)(x), (*this)(y), (*this)(width), (*this)(height));
    }
    // A label keeps its natural size at its designed place.
    void PlaceLabel(QLabel *l, int x, int y) const
    {
        // The size hint already reflects the real font, so only the position is scaled; scaling
        // the size too would enlarge the label twice.
        const QSize hint = l->sizeHint();
        l->setGeometry((*this)(x), (*this)(y), hint.width(), hint.height());
    }
};

} // namespace

TPrefsForm::TPrefsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrefsForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Backups = Named(new QGroupBox(QStringLiteral("Backups"), this), "Backups");
    auto *dirLabel = Named(
        new QLabel(QStringLiteral("Backup Directory (leave blank or . to use original file directory)"),
                   Backups),
        "Label1");
    BackupDirEdit = Named(new QLineEdit(Backups), "BackupDirEdit");
    dirLabel->setBuddy(BackupDirEdit);
    btnBackupDir = Named(new QPushButton(QStringLiteral("..."), Backups), "btnBackupDir");
    btnBackupDir->setAutoDefault(false);
    btnBackupDir->setAccessibleName(QStringLiteral("Choose the backup folder"));
    auto *dateLabel = Named(new QLabel(QStringLiteral("Next Monthly Backup"), Backups), "Label2");
    dtpBackupDate = Named(new TDatePicker(true, Backups), "dtpBackupDate");
    dateLabel->setBuddy(dtpBackupDate);
    auto *countLabel =
        Named(new QLabel(QStringLiteral("Rolling Backup Count (0=disable)"), Backups), "Label3");
    BackupCountSpin = Named(new QSpinBox(Backups), "BackupCountSpin");
    BackupCountSpin->setRange(0, 999);
    countLabel->setBuddy(BackupCountSpin);

    auto *catLabel = Named(new QLabel(QStringLiteral("Default Category"), this), "Label4");
    CatEdit = Named(new QLineEdit(this), "CatEdit");
    catLabel->setBuddy(CatEdit);
    cbRequireCat =
        Named(new QCheckBox(QStringLiteral("Require a Category on expenses"), this), "cbRequireCat");
    cbCategoryRefunds = Named(
        new QCheckBox(QStringLiteral("Treat deposits with a category as credits/refunds on reports"), this),
        "cbCategoryRefunds");
    auto *initialLabel =
        Named(new QLabel(QStringLiteral("Initial Balance Entry (used by Split)"), this), "Label5");
    InitialEntryEdit = Named(new QLineEdit(this), "InitialEntryEdit");
    initialLabel->setBuddy(InitialEntryEdit);
    btnResetCols = Named(new QPushButton(QStringLiteral("Reset column widths to factory defaults"), this),
                         "btnResetCols");
    btnResetCols->setAutoDefault(false);

    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
    btnWebsite = Named(new QPushButton(QStringLiteral("Website"), this), "btnWebsite");
    btnWebsite->setAutoDefault(false);
    btnWebsite->setToolTip(WebsiteAddress());

    connect(btnOK, &QPushButton::clicked, this, &TPrefsForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBackupDir, &QPushButton::clicked, this, &TPrefsForm::btnBackupDirClick);
    connect(btnResetCols, &QPushButton::clicked, this, &TPrefsForm::btnResetColsClick);
    connect(btnWebsite, &QPushButton::clicked, this, &TPrefsForm::btnWebsiteClick);

    // One factor for the whole dialog: the font's line height, and the
    // widest texts against the room the design gives them.
    TLayoutScale sc;
    sc.Fit(fontMetrics().height(), 13);
    sc.Fit(dirLabel->sizeHint().width(), 351 - 15 - 6);
    sc.Fit(cbRequireCat->sizeHint().width(), 251);
    sc.Fit(cbCategoryRefunds->sizeHint().width(), 346);
    sc.Fit(btnResetCols->sizeHint().width(), 236);
    sc.Fit(dtpBackupDate->sizeHint().width(), 121);
    sc.Fit(BackupCountSpin->sizeHint().width(), 56);
    sc.Fit(btnCancel->sizeHint().width(), 75);
    sc.Fit(btnWebsite->sizeHint().width(), 75);

    sc.Place(Backups, 5, 5, 351, 161);
    sc.PlaceLabel(dirLabel, 15, 20);
    sc.Place(BackupDirEdit, 15, 35, 306, 21);
    sc.Place(btnBackupDir, 320, 35, 21, 21);
    sc.PlaceLabel(dateLabel, 15, 65);
    sc.Place(dtpBackupDate, 15, 80, 121, 21);
    sc.PlaceLabel(countLabel, 15, 110);
    sc.Place(BackupCountSpin, 15, 125, 56, 22);
    sc.PlaceLabel(catLabel, 10, 175);
    sc.Place(CatEdit, 10, 190, 86, 21);
    sc.Place(cbRequireCat, 105, 193, 251, 19);
    sc.Place(cbCategoryRefunds, 10, 218, 346, 19);
    sc.PlaceLabel(initialLabel, 10, 241);
    sc.Place(InitialEntryEdit, 10, 256, 316, 21);
    sc.Place(btnResetCols, 10, 289, 236, 25);
    sc.Place(btnOK, 370, 15, 75, 25);
    sc.Place(btnCancel, 370, 55, 75, 25);
    sc.Place(btnWebsite, 370, 96, 75, 25);
    setFixedSize(sc(459), sc(324));

    // Tab order follows the layout, top to bottom.
    QWidget *order[] = {BackupDirEdit, btnBackupDir, dtpBackupDate, BackupCountSpin, CatEdit,
                        cbRequireCat, cbCategoryRefunds, InitialEntryEdit, btnResetCols, btnOK,
                        btnCancel, btnWebsite};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The leading :: is needed: without it the name would find this member and call itself forever.
QString TPrefsForm::WebsiteAddress() { return ::WebsiteAddress(); }

void TPrefsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Loading again then would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TPrefsForm::FormShow()
{
    if (!Settings) {
        // A programming error: the main window always assigns the list.
        qCritical("PrefsUnit: TPrefsForm.Settings must be assigned before showing.");
        Q_ASSERT_X(false, "PrefsUnit", "TPrefsForm.Settings must be assigned before showing.");
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    const TSettingsList &s = *Settings;
    BackupDirEdit->setText(s.Value(TSettings::kAutoBackupDir));
    TDateTime d = StoDDef(s.Value(TSettings::kAutoBackupDate), 0);
    if (BackupDirEdit->text() == QLatin1String("-")) {
        // "-" turns the monthly backup off whatever date is stored.
        BackupDirEdit->clear();
        d = 0;
    }
    dtpBackupDate->SetDate(d);
    if (d < 1) {
        dtpBackupDate->SetDate(StartOfMonth(Today()));
        dtpBackupDate->SetChecked(false);
    } else {
        dtpBackupDate->SetChecked(true);
    }
    bool ok = false;
    const int count = s.Value(TSettings::kBackupCount).trimmed().toInt(&ok);
    BackupCountSpin->setValue(ok ? count : 0);  // the spin box keeps it within 0 to 999
    const QString cat = s.Value(TSettings::kDefaultCategory);
    CatEdit->setText(cat == QLatin1String("-") ? QString() : cat);
    cbRequireCat->setChecked(SettingToBool(s.Value(TSettings::kRequireCategory), false));
    cbCategoryRefunds->setChecked(SettingToBool(s.Value(TSettings::kCategoryRefunds), true));
    InitialEntryEdit->setText(s.Value(TSettings::kInitialEntry));
}

void TPrefsForm::btnOKClick()
{
    if (!Settings)
        return;
    const QString dir = TrimBlanks(BackupDirEdit->text());
    // Empty, "." or any one character means the register's own folder.
    if (dir.size() > 1 && (dtpBackupDate->Checked() || BackupCountSpin->value() > 0)
        && !DirectoryExists(dir)) {
        WarningMsg(QStringLiteral("Backup directory does not exist."), QStringLiteral("Backup Directory"),
                   this);
        BackupDirEdit->setFocus();
        return;
    }
    TSettingsList &s = *Settings;
    s.SetValue(TSettings::kAutoBackupDir, dir);
    s.SetValue(TSettings::kAutoBackupDate, DtoS(5, dtpBackupDate->Checked() ? dtpBackupDate->Date() : 0));
    s.SetValue(TSettings::kBackupCount, QString::number(BackupCountSpin->value()));
    s.SetValue(TSettings::kDefaultCategory,
               IsBlank(CatEdit->text()) ? QStringLiteral("-") : TrimBlanks(CatEdit->text()));
    s.SetValue(TSettings::kRequireCategory, BoolToSetting(cbRequireCat->isChecked()));
    s.SetValue(TSettings::kInitialEntry, TrimBlanks(InitialEntryEdit->text()));
    s.SetValue(TSettings::kCategoryRefunds, BoolToSetting(cbCategoryRefunds->isChecked()));
    accept();
}

void TPrefsForm::btnBackupDirClick()
{
    QString path = BackupDirEdit->text();
    // With no directory entered, browsing starts from the program's own folder. The field changes
    // only if the browse call returns true.
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath();
    if (FileDialogs::instance().BrowseForFolder(this, QStringLiteral("Backup Directory"), path))
        BackupDirEdit->setText(path);
}

void TPrefsForm::btnResetColsClick()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (ResetColumns)
        ResetColumns();
}

void TPrefsForm::btnWebsiteClick()
{
    // Opened on behalf of the main window; a failure is not reported.
    QObject *owner = parentWidget() ? static_cast<QObject *>(parentWidget()) : this;
    // The address is read back from the tooltip set in the constructor, so changing that tooltip
    // also changes what is opened.
    Shell::instance().OpenUrl(btnWebsite->toolTip(), owner);
}

void RunPrefsCommand(QWidget *owner, TSettings &settings, std::function<void()> resetColumns)
{
    TPrefsForm dlg(owner);
    // The dialog keeps a pointer to the caller's list and edits it in place, so the settings must
    // outlive exec.
    dlg.Settings = &settings.List();
    dlg.ResetColumns = std::move(resetColumns);
    dlg.exec();
}
