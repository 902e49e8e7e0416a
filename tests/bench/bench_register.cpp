// SPDX-License-Identifier: GPL-3.0-or-later
// The register benchmark's program, driven by scripts/bench.sh (not part of
// the test suite).
//
//   bench_register generate N OUT [SHUFFLED [JOURNAL]]
//       writes a register of N entries in date order (and the same entries
//       in random order, and as a plain-text journal for other tools)
//   bench_register memory REGISTER
//       peak and steady resident memory of a load, and the peak of a reload
//   bench_register steps REGISTER SHUFFLED SMALL RUNS
//       the median milliseconds of every step in the program's own core
//   bench_register loadsummary SMALL RUNS
//       load plus category summary (the comparison with a ledger tool)
//
// Every figure is printed as "name value" on a line of its own.
#include "BenchMemory.h"
#include "filter/RowSelection.h"
#include "recurring/DueOccurrences.h"
#include "recurring/Forecast.h"
#include "find/Search.h"
#include "register/QuickFill.h"
#include "register/RegisterDoc.h"
#include "register/SortByDate.h"
#include "export/RegisterExport.h"
#include "reports/ChartData.h"
#include "budget/BudgetFigures.h"
#include "categories/CategoryNames.h"
#include "import/ImportEntries.h"
#include "import/Statement.h"
#include "reports/Reports.h"
#include "shell/Settings.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/LargeAlloc.h"
#include "support/MsgDlg.h"
#include "support/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// ---------------------------------------------------------------- generator

// A fixed pseudo-random sequence (splitmix64), the same on every machine.
class TRandom {
public:
    explicit TRandom(quint64 seed) : FState(seed) {}
    quint64 Next()
    {
        quint64 z = (FState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return int(Next() % quint64(n)); }

private:
    quint64 FState;
};

const char *const kCategories[62] = {
    "Food", "Groceries", "Dining", "Coffee", "Gas", "Car", "Car Repair", "Insurance", "Rent",
    "Mortgage", "Electric", "Water", "Heating", "Phone", "Internet", "Cable", "Clothing", "Shoes",
    "Medical", "Dental", "Pharmacy", "Vision", "Gifts", "Charity", "Church", "Books", "Music",
    "Movies", "Games", "Hobbies", "Garden", "Hardware", "Furniture", "Appliances", "Cleaning",
    "Laundry", "Haircut", "Childcare", "School", "Tuition", "Pets", "Vet", "Travel", "Hotel",
    "Airfare", "Parking", "Tolls", "Taxi", "Bus", "Taxes", "Fees", "Bank", "Interest", "Savings",
    "Investments", "Postage", "Office", "Software", "Subscriptions", "Sports", "Toys", "Misc"};

const char *const kWords[40] = {
    "Corner", "Market", "Main", "Street", "Fuel", "Stop", "City", "Power", "Water", "Works",
    "Green", "Valley", "Pharmacy", "North", "Side", "Diner", "Book", "Shop", "Hardware", "Depot",
    "Family", "Dental", "Office", "Post", "River", "Bank", "County", "Clerk", "Pet", "Clinic",
    "Music", "Hall", "Garden", "Center", "Sun", "Cafe", "Union", "Transit", "Hill", "Tailor"};

// "1,234.56" from a count of cents; quoted when it holds a comma.
std::string AmountField(long long cents)
{
    const bool neg = cents < 0;
    const unsigned long long v = neg ? 0ULL - (unsigned long long)cents : (unsigned long long)cents;
    const std::string digits = std::to_string(v / 100);
    std::string g;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            g += ',';
        g += digits[k];
    }
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%02llu", v % 100);
    std::string s = (neg ? "-" : "") + g + frac;
    return s.find(',') != std::string::npos ? "\"" + s + "\"" : s;
}

struct TGenEntry {
    int date;  // yyyymmdd
    std::string check, cat, desc;
    bool recon, deposit;
    long long cents;
};

int Generate(int entries, const QString &out, const QString &shuffled, const QString &journal)
{
    TRandom rnd(20240601);
    std::vector<TGenEntry> list(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        TGenEntry &e = list[size_t(i)];
        e.date = (2000 + rnd.Below(26)) * 10000 + (1 + rnd.Below(12)) * 100 + 1 + rnd.Below(28);
        e.deposit = rnd.Below(10) == 0;
        e.cents = e.deposit ? 50000 + rnd.Below(400000) : 100 + rnd.Below(rnd.Below(4) ? 15000 : 250000);
        if (!e.deposit && rnd.Below(3) == 0)
            e.check = std::to_string(1000 + rnd.Below(9000));
        if (e.deposit) {
            e.cat = rnd.Below(2) ? "" : "Salary";
        } else if (rnd.Below(100) < 3) {
            // A multi-category entry: parts with amounts and a remainder.
            const int parts = 1 + rnd.Below(2);
            for (int p = 0; p < parts; ++p)
                e.cat += std::string(kCategories[rnd.Below(62)]) + "=" + std::to_string(1 + rnd.Below(40))
                         + "." + std::to_string(10 + rnd.Below(90)) + ";";
            e.cat += kCategories[rnd.Below(62)];
        } else {
            e.cat = kCategories[rnd.Below(62)];
        }
        const int words = 2 + rnd.Below(3);
        for (int w = 0; w < words; ++w)
            e.desc += std::string(w ? " " : "") + kWords[rnd.Below(40)];
        e.recon = rnd.Below(10) < 8;
    }
    // The entry the find benchmark looks for, about 50 entries from the end
    // once sorted: the only description that holds "Marina".
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return list[a].date < list[b].date; });
    if (entries > 60)
        list[order[order.size() - 50]].desc = "Harbor Lights Marina";

    auto writeRegister = [&](const QString &path, const std::vector<size_t> &rows) {
        std::string text;
        text.reserve(list.size() * 80);
        long long balance = 0;
        for (const size_t i : rows) {
            const TGenEntry &e = list[i];
            balance += e.deposit ? e.cents : -e.cents;
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", e.date / 10000, e.date / 100 % 100, e.date % 100);
            auto cell = [](const std::string &s) {
                if (s.empty())
                    return std::string("\" \"");
                return s.find_first_of(" \",") != std::string::npos ? "\"" + s + "\"" : s;
            };
            text += date;
            text += ',' + cell(e.check) + ',' + cell(e.cat) + ',' + cell(e.desc) + ','
                    + (e.recon ? "*" : "\" \"") + ',' + (e.deposit ? "\" \"" : AmountField(e.cents)) + ','
                    + (e.deposit ? AmountField(e.cents) : "\" \"") + ',' + AmountField(balance) + "\r\n";
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        return text.size();
    };
    const size_t bytes = writeRegister(out, order);
    std::printf("file_bytes %zu\n", bytes);
    if (!shuffled.isEmpty()) {
        std::vector<size_t> random(list.size());
        for (size_t i = 0; i < random.size(); ++i)
            random[i] = i;
        for (size_t i = random.size(); i > 1; --i)
            std::swap(random[i - 1], random[size_t(rnd.Next() % i)]);
        writeRegister(shuffled, random);
    }
    if (!journal.isEmpty()) {
        std::string text;
        for (const size_t i : order) {
            const TGenEntry &e = list[i];
            char head[64];
            std::snprintf(head, sizeof head, "%04d-%02d-%02d ", e.date / 10000, e.date / 100 % 100, e.date % 100);
            std::string account = e.deposit ? "income:salary" : "expenses:" + e.cat.substr(0, e.cat.find('='));
            for (char &c : account)
                if (c == ' ')
                    c = '-';
            char amount[32];
            std::snprintf(amount, sizeof amount, "%lld.%02lld", e.cents / 100, e.cents % 100);
            text += head + e.desc + "\n    " + account + "  " + (e.deposit ? "-" : "") + amount
                    + "\n    assets:checking\n\n";
        }
        QFile f(journal);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.data(), qint64(text.size()));
    }
    return 0;
}

// ---------------------------------------------------------------- measuring

// Resets the peak resident size (VmHWM) to the current size.
void ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// Answers every question with its first button (Yes / OK) and shows nothing.
class TYesPrompts : public Prompts {
public:
    TModalResult ShowMsgDialog(const QString &, const QString &, TMsgDlgType, TMsgDlgButtons buttons, QObject *,
                               int, const QString &) override
    {
        if (buttons & mbYes)
            return TModalResult::mrYes;
        return TModalResult::mrOk;
    }
};

// The settings of a benchmark run: defaults, backups in a folder of the run.
void PrepareSettings(TSettings &settings, const QString &file)
{
    settings.AssignDefaults();
    settings.SetLastFile(file);
    settings.SetBackupDir(QFileInfo(file).absolutePath() + QStringLiteral("/backups"));
    QDir().mkpath(settings.BackupDir());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Median milliseconds of runs calls of step, each after its own prepare.
// LB_BENCH_ONLY (a list of step names) leaves the other steps out: a
// quick look at one step while working on it.
bool Wanted(const char *name)
{
    const char *only = std::getenv("LB_BENCH_ONLY");
    if (!only || !*only)
        return true;
    return QString::fromLatin1(only).split(QLatin1Char(',')).contains(QLatin1String(name));
}

double Time(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Median(ms);
}

// Twenty bills and pays, monthly and weekly, the last month open.
std::vector<TRecurringEntry> BenchRecurring()
{
    std::vector<TRecurringEntry> entries;
    for (int k = 0; k < 20; ++k) {
        TRecurringEntry e;
        e.description = QStringLiteral("Bill %1").arg(k);
        e.amount = 25 * kAmountUnit;
        e.first = QDate::currentDate().addMonths(-1).addDays(k);
        e.unit = k % 2 ? TRepeatUnit::Weeks : TRepeatUnit::Months;
        entries.push_back(e);
    }
    return entries;
}

void Copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
}

int Memory(const QString &path)
{
    TSettings settings;
    PrepareSettings(settings, path);
    settings.SetLastFile(QString());   // nothing is open at the start
    TRegisterDoc doc(settings);
    const long baseKb = StatusKb("VmRSS");
    ResetPeak();
    doc.LoadRegister(path);
    const long peakKb = StatusKb("VmHWM");
    const long steadyKb = StatusKb("VmRSS");
    ResetPeak();
    doc.LoadRegister(path);
    const long reloadKb = StatusKb("VmHWM");
    // The entry panel's completion data, built on the loaded register.
    const long beforeFillKb = StatusKb("VmRSS");
    long fillKb = 0;
    {
        TQuickFill fill(doc.Table());
        fillKb = StatusKb("VmRSS") - beforeFillKb;
    }
    std::printf("rows %d\n", doc.Table().RowCount() - 1);
    std::printf("quickfill_rss_bytes %ld\n", fillKb * 1024);
    std::printf("peak_rss_bytes %ld\nsteady_rss_bytes %ld\nreload_peak_rss_bytes %ld\n", (peakKb - baseKb) * 1024,
                (steadyKb - baseKb) * 1024, (reloadKb - baseKb) * 1024);
    return 0;
}

constexpr int TQuickFillLimit = 50;  // as many as the description popup lists

int Steps(const QString &path, const QString &shuffledPath, const QString &smallPath, int runs)
{
    const QString dir = QFileInfo(path).absolutePath();
    const QString work = dir + QStringLiteral("/work.lb");
    Copy(path, work);
    TSettings settings;
    PrepareSettings(settings, work);
    TRegisterDoc doc(settings);
    // Each step runs when it is wanted (a measurement given as a function),
    // or is printed as measured (given as milliseconds).
    auto print = [](const char *name, const auto &measure) {
        if (!Wanted(name))
            return;
        double ms = 0;
        if constexpr (std::is_invocable_v<decltype(measure)>)
            ms = measure();
        else
            ms = measure;
        std::printf("%s %.3f\n", name, ms);
        std::fflush(stdout);
    };

    doc.LoadRegister(work);
    print("load", [&] { return Time(runs, {}, [&] { doc.LoadRegister(work); }); });
    // The entry panel's completion data: built once per load, then one
    // look-up per key typed into the description box.
    print("quickfill_build", [&] { return Time(runs, {}, [&] { TQuickFill fill(doc.Table()); }); });
    if (Wanted("quickfill_type")) {
        TQuickFill fill(doc.Table());
        print("quickfill_type", Time(runs, {}, [&] {
                  fill.Descriptions(u"h", TQuickFillLimit);
                  fill.Descriptions(u"harbor li", TQuickFillLimit);
                  fill.LatestEntry(u"Harbor Lights Marina");
              }));
    }
    doc.SaveRegister();   // the run's rolling backup
    print("save", [&] { return Time(runs, {}, [&] { doc.SaveRegister(); }); });
    // The first save after a load, which also works out which cells need
    // quotes (later saves know it), with the rolling backup that the first
    // save of a run makes.
    print("save_first", [&] {
        return Time(runs, [&] {
            doc.LoadRegister(work);
            doc.SetBackupDone(false);
        }, [&] {
            doc.SetDirty(true);
            doc.SaveRegister();
        });
    });
    print("recalc", [&] { return Time(runs, {}, [&] { doc.RecalcBalances(); }); });
    print("summary", [&] { return Time(runs, {}, [&] { CategorySummaryReport(doc.Table(), settings, nullptr); }); });
    // The Charts window's figures: as it opens (the last twelve months), and every month.
    auto charts = [&](bool all) {
        TChartData c(doc.Table(), settings.CategoryRefunds());
        const TMonthRange r = all ? c.EntryMonths()
                                  : QuickRange(TQuickRange::Last12, c.EntryMonths(), c.EntryMonths().last);
        c.Months(r);
        c.Categories(r);
        c.Balance(r, BalanceStepFor(r));
    };
    print("charts_open", [&] { return Time(runs, {}, [&] { charts(false); }); });
    print("charts_all", [&] { return Time(runs, {}, [&] { charts(true); }); });
    // Recurring entries: what is due at a load, and the Balance chart's
    // forecast over twelve months (each one pass over the register).
    const std::vector<TRecurringEntry> recurring = BenchRecurring();
    const QDate benchToday = QDate::currentDate();
    print("recurring_due", [&] { return Time(runs, {}, [&] {
        const std::vector<TOccurrence> due = DueOccurrences(recurring, benchToday);
        OccurrencesInRegister(doc.Table(), recurring, due);
    }); });
    print("forecast", [&] { return Time(runs, {}, [&] {
        ForecastBalance(doc.Table(), recurring, benchToday, BalanceOn(doc.Table(), benchToday), benchToday.addMonths(12));
    }); });
    // The Budget window beside them: as it opens (the month, the twelve
    // before it and the year), and following one edit, as the Charts
    // window follows it.
    {
        TChartData c(doc.Table(), settings.CategoryRefunds());
        const TMonthIndex last = c.EntryMonths().last;
        TBudget budget;
        for (const auto &[name, amount] : AveragesOfLast12(c, last))
            budget.SetMonthly(name, amount);
        auto budgetFigures = [&](TChartData &d) {
            BudgetMonth(d, budget, last);
            BudgetYear(d, budget, YearOfMonth(last));
        };
        print("budget_open", [&] { return Time(runs, {}, [&] {
            TChartData d(doc.Table(), settings.CategoryRefunds());
            budgetFigures(d);
        }); });
        const int row = doc.Table().RowCount() - 2;
        auto edit = [&] {
            doc.Table().SetCell(colPayment, row, QStringLiteral("12.34"));
            c.RowsChanged(row, row, colPayment, colPayment);
        };
        print("charts_follow", [&] { return Time(runs, {}, [&] {
            edit();
            const TMonthRange r = QuickRange(TQuickRange::Last12, c.EntryMonths(), last);
            c.Months(r);
            c.Categories(r);
            c.Balance(r, BalanceStepFor(r));
        }); });
        print("budget_follow", [&] { return Time(runs, {}, [&] {
            edit();
            budgetFigures(c);
        }); });
        print("categories_list", [&] { return Time(runs, {}, [&] { CategoriesInUse(doc.Table()); }); });
        print("category_rename_plan", [&] { return Time(runs, {}, [&] {
            PlanCategoryRename(doc.Table(), {QStringLiteral("Groceries")}, QStringLiteral("Food"));
        }); });
    }
    print("detail_month", [&] { return Time(runs, {}, [&] { CategoryDetailReport(doc.Table(), settings, true, false, nullptr); }); });
    print("detail_name", [&] { return Time(runs, {}, [&] { CategoryDetailReport(doc.Table(), settings, false, true, nullptr); }); });
    const QVector<int> widths = {80, 50, 90, 220, 20, 80, 80, 90};
    print("text", [&] { return Time(runs, {}, [&] { TextReport(doc.Table(), settings, widths, 710, nullptr); }); });
    // The three exports of the whole register (their bytes in parts, as Export Register makes them).
    const std::vector<int> exportRows = EntriesInRange(doc.Table(), QString(), QString());
    for (const TExportFormat f : {TExportFormat::Csv, TExportFormat::Qif, TExportFormat::Ofx}) {
        TExportRequest request;
        request.format = f;
        const QByteArray name = "export_" + ExportFormatName(f).toLatin1();
        print(name.constData(), [&] { return Time(runs, {}, [&] { ExportParts(doc.Table(), exportRows, request, work); }); });
    }

    TFindOptions find;
    find.dir = fdDown;
    find.wrap = false;
    find.text = QStringLiteral("lights marina");
    print("find_hit", [&] { return Time(runs, [&] { doc.Table().SetCurrent(1, 0); },
                           [&] {
                               if (!FindEntry(doc.Table(), find, nullptr))
                                   std::fprintf(stderr, "find_hit found nothing\n");
                           }); });
    find.text = QStringLiteral("qqxqz");
    print("find_miss", [&] { return Time(runs, [&] { doc.Table().SetCurrent(1, 0); },
                            [&] { FindEntry(doc.Table(), find, nullptr); }); });

    // The register filter, as one keystroke in its bar costs: the rows that
    // match over the whole register, and their totals.
    auto filter = [&](const TFilterRules &rules, const char *name) {
        size_t shown = 0;
        const double ms = Time(runs, {}, [&] {
            const TRowMatcher matcher(rules);
            const std::vector<int> rows = SelectRows(doc.Table(), matcher, 1, doc.Table().RowCount() - 1);
            TotalsOf(doc.Table(), rows);
            shown = rows.size();
        });
        if (shown == 0)
            std::fprintf(stderr, "%s showed nothing\n", name);
        return ms;
    };
    TFilterRules text;
    text.text = QStringLiteral("lights marina");
    print("filter_text", [&] { return filter(text, "filter_text"); });
    text.text = QStringLiteral("l");   // the first key: most entries match
    print("filter_first", [&] { return filter(text, "filter_first"); });
    TFilterRules dates;
    dates.from = QStringLiteral("2025-01-01");
    dates.to = QStringLiteral("2025-12-31");
    print("filter_date", [&] { return filter(dates, "filter_date"); });

    // A bank statement of 10,000 transactions over the register's last year
    // (a European CSV), read, matched against the register and entered.
    {
        const QString statement = dir + QStringLiteral("/statement.csv");
        QByteArray csv = "Buchungstag;Empf\xe4nger;Verwendungszweck;Betrag;W\xe4hrung\r\n";
        for (int i = 0; i < 10000; ++i) {
            const QDate d = QDate(2025, 1, 1).addDays(i * 362 / 10000);
            const int cents = 100 + (i * 7919) % 250000;
            csv += d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ";Payee " + QByteArray::number(i % 500)
                   + ";Ref " + QByteArray::number(i) + ";" + (i % 9 == 0 ? "" : "-")
                   + QByteArray::number(cents / 100) + "," + QByteArray::number(100 + cents % 100).mid(1) + ";EUR\r\n";
        }
        QFile out(statement);
        if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statement));
            std::exit(1);
        }
        out.close();
        print("import", Time(runs,
                             [&] {
                                 Copy(path, work);
                                 doc.LoadRegister(work);
                                 doc.SaveRegister();   // the run's rolling backup is not part of it
                             },
                             [&] {
                                 const TStatement st = ReadStatementFile(statement);
                                 const auto kinds = FindDuplicates(doc.Table(), st.txns, {});
                                 std::vector<TBankTxn> fresh;
                                 for (size_t i = 0; i < st.txns.size(); ++i)
                                     if (kinds[i] == TDuplicateKind::None)
                                         fresh.push_back(st.txns[i]);
                                 EnterImportedEntries(doc, MakeImportEntries(doc.Table(), fresh,
                                                                             settings.DefaultCategory()));
                             }));
        Copy(path, work);
        doc.LoadRegister(work);
    }

    // The sort alone and the whole command, on a register in random order.
    {
        TRegisterTable shuffled;
        bool upgraded = false;
        const QByteArray bytes = ReadFileBytes(shuffledPath);
        print("sort_step", [&] { return Time(runs, [&] { doc.ReadRegisterBytes(shuffledPath, bytes, shuffled, upgraded); },
                                [&] { SortTableByDate(shuffled); }); });
    }
    const QString sortWork = dir + QStringLiteral("/sortwork.lb");
    settings.SetLastFile(sortWork);
    print("sort_command", [&] { return Time(runs,
                               [&] {
                                   Copy(shuffledPath, sortWork);
                                   doc.LoadRegister(sortWork);
                                   doc.SetBackupDone(false);   // the command's backup is part of it
                               },
                               [&] { doc.SortByDate(false); }); });

    // Editing on a smaller register: each command with its save.
    const QString smallWork = dir + QStringLiteral("/smallwork.lb");
    Copy(smallPath, smallWork);
    settings.SetLastFile(smallWork);
    doc.LoadRegister(smallWork);
    doc.SaveRegister();
    const int middle = doc.Table().RowCount() / 2;
    TNewEntry entry;
    entry.description = QStringLiteral("Corner Market");
    entry.amountText = QStringLiteral("12.34");
    entry.category = QStringLiteral("Food");
    entry.date = EncodeDate(2025, 12, 31);
    print("enter", [&] { return Time(runs, {}, [&] { doc.EnterEntry(entry); }); });
    print("delete", [&] { return Time(runs, [&] { doc.Table().SetCurrent(middle, 3); }, [&] { doc.DeleteEntry(); }); });
    print("toggle", [&] { return Time(runs, [&] { doc.Table().SetCurrent(middle, 4); }, [&] { doc.ToggleRecon(); }); });
    return 0;
}

int LoadSummary(const QString &smallPath, int runs)
{
    const QString work = QFileInfo(smallPath).absolutePath() + QStringLiteral("/loadsummary.lb");
    Copy(smallPath, work);
    TSettings settings;
    PrepareSettings(settings, work);
    std::printf("load_summary %.3f\n", Time(runs, {}, [&] {
                    TRegisterDoc doc(settings);
                    doc.LoadRegister(work);
                    CategorySummaryReport(doc.Table(), settings, nullptr);
                }));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    ReturnLargeFreesToSystem();   // as the program does
    QCoreApplication app(argc, argv);
    TYesPrompts prompts;
    Prompts::setInstance(&prompts);
    const QStringList args = app.arguments().mid(1);
    auto arg = [&](int i) { return i < args.size() ? args.at(i) : QString(); };
    const QString mode = arg(0);
    if (mode == QLatin1String("generate") && args.size() >= 3)
        return Generate(arg(1).toInt(), arg(2), arg(3), arg(4));
    if (mode == QLatin1String("memory") && args.size() >= 2)
        return Memory(arg(1));
    if (mode == QLatin1String("steps") && args.size() >= 5)
        return Steps(arg(1), arg(2), arg(3), arg(4).toInt());
    if (mode == QLatin1String("loadsummary") && args.size() >= 3)
        return LoadSummary(arg(1), arg(2).toInt());
    std::fprintf(stderr, "usage: bench_register generate|memory|steps|loadsummary ...\n");
    return 2;
}
