// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ui/RangeBox.h"
#include "export/ExportEntry.h"
#include "register/RegisterTable.h"
#include "reports/ChartData.h"
#include "support/Clock.h"
#include "support/ui/DatePicker.h"
#include "support/ui/Named.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace {

// The earliest and the latest date of the register, today when it has none.
// Dates in the form yyyy-mm-dd sort as their texts do, so a cell is read as
// a date only when its text would widen the span.
std::pair<QDate, QDate> DateSpan(const TRegisterTable &table)
{
    QDate first, last;
    QString firstText, lastText;
    for (int r = 1; r < table.RowCount(); ++r) {
        const TCellText cell = table.CellView(colDate, r);
        if (cell.size() != 10)
            continue;
        const bool earlier = !first.isValid() || cell.compare(firstText) < 0;
        const bool later = !last.isValid() || cell.compare(lastText) > 0;
        if (!earlier && !later)
            continue;
        const qint64 day = EntryDay(cell);
        if (day == kNoDay)
            continue;
        const QDate d = QDate::fromJulianDay(day);
        if (earlier) {
            first = d;
            firstText = cell.toString();
        }
        if (later) {
            last = d;
            lastText = cell.toString();
        }
    }
    if (!first.isValid())
        first = last = ToQDate(Today());
    return {first, last};
}

} // namespace

TRangeBox::TRangeBox(const TRegisterTable &table, TShownRows shown, QWidget *parent)
    : QGroupBox(QStringLiteral("Range"), parent), FTable(table), FShown(std::move(shown))
{
    setObjectName(QStringLiteral("gbRange"));
    rbAll = Named(new QRadioButton(QStringLiteral("&All entries"), this), "rbAll");
    rbDates = Named(new QRadioButton(QStringLiteral("&Dates from"), this), "rbDates");
    rbShown = Named(new QRadioButton(QStringLiteral("S&hown entries (the filter)"), this), "rbShown");
    dtpFrom = Named(new TDatePicker(false, this), "dtpFrom");
    dtpTo = Named(new TDatePicker(false, this), "dtpTo");
    dtpFrom->setAccessibleName(QStringLiteral("From date"));
    dtpTo->setAccessibleName(QStringLiteral("To date"));
    dtpFrom->edit()->setAccessibleName(QStringLiteral("From date"));
    dtpTo->edit()->setAccessibleName(QStringLiteral("To date"));
    auto *toLabel = Named(new QLabel(QStringLiteral("t&o"), this), "lblTo");
    toLabel->setBuddy(dtpTo->edit());
    const auto [first, last] = DateSpan(table);
    dtpFrom->setQDate(first);
    dtpTo->setQDate(last);
    rbAll->setChecked(true);
    rbShown->setEnabled(bool(FShown));
    if (!FShown)
        rbShown->setToolTip(QStringLiteral("No filter is active"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(rbAll, 0, 0, 1, 4);
    grid->addWidget(rbDates, 1, 0);
    grid->addWidget(dtpFrom, 1, 1);
    grid->addWidget(toLabel, 1, 2);
    grid->addWidget(dtpTo, 1, 3);
    grid->addWidget(rbShown, 2, 0, 1, 4);
    grid->setColumnStretch(4, 1);

    auto enableDates = [this] {
        dtpFrom->setEnabled(rbDates->isChecked());
        dtpTo->setEnabled(rbDates->isChecked());
    };
    connect(rbDates, &QRadioButton::toggled, this, enableDates);
    enableDates();
}

QString TRangeBox::From() const { return rbDates->isChecked() ? dtpFrom->qdate().toString(Qt::ISODate) : QString(); }

QString TRangeBox::To() const { return rbDates->isChecked() ? dtpTo->qdate().toString(Qt::ISODate) : QString(); }

std::vector<int> TRangeBox::Rows() const
{
    if (rbShown->isChecked() && FShown) {
        std::vector<int> rows = FShown();
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [this](int r) { return r < 1 || r >= FTable.RowCount() || IsBlankEntry(FTable, r); }),
                   rows.end());
        return rows;
    }
    return EntriesInRange(FTable, From(), To());
}

QString TRangeBox::Description() const
{
    if (rbShown->isChecked() && FShown)
        return QStringLiteral("Shown entries");
    if (rbDates->isChecked())
        return QStringLiteral("%1 to %2").arg(From(), To());
    return QStringLiteral("All entries");
}
