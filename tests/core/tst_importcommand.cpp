// SPDX-License-Identifier: GPL-3.0-or-later
// ledgerbox --import STATEMENT REGISTER [--dry-run] [--account NAME], run
// as the built program with no display: the same register bytes as the
// preview's Import with every new transaction ticked, one line per
// transaction, and nothing changed on a failure, a dry run or a register in use.
#include "RegisterFixture.h"
#include "import/ImportEntries.h"
#include "import/ImportStore.h"
#include "import/Statement.h"
#include "shell/Settings.h"
#include "shell/WindowSettings.h"
#include "TestSupport.h"

#include <QtTest>

#ifndef LB_PROGRAM
#error "LB_PROGRAM names the built program"
#endif

namespace {

QString ImportFixture(const QString &name) { return Fixture(QStringLiteral("import/") + name); }

// A deposit and the first purchase of the European statement, typed by hand.
const QByteArray kRegister = QByteArray("2024-01-10,\" \",\" \",Pay,\" \",\" \",1000.00,1000.00\r\n")
                             + "2024-01-15,\" \",Food,\"B\xe4" "ckerei Schmidt\",\" \",3.80,\" \",996.20\r\n";
const QByteArray kImported = kRegister + "2024-01-16,,,Stadtwerke,,\"1,234.56\",,-238.36\r\n"
                                         "2024-01-31,,,\"Arbeitgeber GmbH\",,,\"2,500.00\",\"2,261.64\"\r\n"
                                         "2024-02-02,,Food,\"B\xe4" "ckerei Schmidt\",,4.10,,\"2,257.54\"\r\n";

TProgramRun RunProgram(const QStringList &args) { return RunProgramWithoutDisplay(QStringLiteral(LB_PROGRAM), args); }

} // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseTemporaryConfig();
        QVERIFY(QFileInfo(QStringLiteral(LB_PROGRAM)).isExecutable());
    }
    void init() { ClearStore(); }

    // The register as the preview's Import leaves it, and the lines printed.
    void importAndDryRun()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        const QString statement = ImportFixture(QStringLiteral("european-bank.csv"));
        WriteBytes(reg, kRegister);
        const QString lines = QStringLiteral("already in the register: 2024-01-15 B\u00e4ckerei Schmidt -3.80\n"
                                             "2024-01-16,,,Stadtwerke,,\"1,234.56\",,-238.36\n"
                                             "2024-01-31,,,\"Arbeitgeber GmbH\",,,\"2,500.00\",\"2,261.64\"\n"
                                             "2024-02-02,,Food,\"B\u00e4ckerei Schmidt\",,4.10,,\"2,257.54\"\n");

        const TProgramRun dry = RunProgram({QStringLiteral("--import"), statement, reg, QStringLiteral("--dry-run")});
        QCOMPARE(dry.err, QByteArray());
        QCOMPARE(dry.code, 0);
        QCOMPARE(QString::fromUtf8(dry.out),
                 lines + QStringLiteral("3 of 4 transactions would be added; 1 is already in the register "
                                        "(a dry run: nothing was changed).\n"));
        QCOMPARE(ReadBytes(reg), kRegister);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Home.lb"});

        const TProgramRun run = RunProgram({QStringLiteral("--import"), statement, reg});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.code, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 lines + QStringLiteral("3 of 4 transactions added; 1 is already in the register.\n"));
        QCOMPARE(ReadBytes(reg), kImported);

        // The same bytes as the preview's Import: every new transaction entered.
        QTemporaryDir other;
        const QString copy = other.filePath(QStringLiteral("Home.lb"));
        WriteBytes(copy, kRegister);
        {
            TSettings settings;
            settings.AssignDefaults();
            settings.SetLastFile(copy);
            TRegisterDoc doc(settings);
            doc.LoadRegister();
            const TStatement st = ReadStatementFile(statement);
            const auto kinds = FindDuplicates(doc.Table(), st.txns, {});
            std::vector<TImportEntry> ticked;
            const auto entries = MakeImportEntries(doc.Table(), st.txns, settings.DefaultCategory());
            for (size_t i = 0; i < entries.size(); ++i)
                if (kinds[i] == TDuplicateKind::None)
                    ticked.push_back(entries[i]);
            EnterImportedEntries(doc, ticked);
        }
        QCOMPARE(ReadBytes(copy), ReadBytes(reg));

        // Again: everything is in the register now, and nothing is written.
        const QDateTime written = QFileInfo(reg).lastModified();
        const TProgramRun again = RunProgram({QStringLiteral("--import"), statement, reg});
        QCOMPARE(again.code, 0);
        QVERIFY(again.out.endsWith("0 of 4 transactions added; 4 are already in the register.\n"));
        QCOMPARE(ReadBytes(reg), kImported);
        QCOMPARE(QFileInfo(reg).lastModified(), written);
    }

    // A bank id imported from the command line is known to the next import.
    void bankIdsKept()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, kRegister);
        const QString statement = ImportFixture(QStringLiteral("statement-sgml.ofx"));
        QCOMPARE(RunProgram({QStringLiteral("--import"), statement, reg}).code, 0);
        QVERIFY(LoadImportedIds(reg).contains(ImportHashKey(QStringLiteral("2024011501"))));
        const TProgramRun again = RunProgram({QStringLiteral("--import"), statement, reg, QStringLiteral("--dry-run")});
        QVERIFY(again.out.startsWith("imported before: 2024-01-15 CORNER GROCERY -42.17\n"));
    }

    // Rules give categories from the command line too.
    void rules()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, kRegister);
        WriteBytes(dir.filePath(QStringLiteral("Home.rules")),
                   "ledgerbox import rules 1\ncontains grocery => Groceries => Corner Grocery\n");
        const TProgramRun run = RunProgram(
            {QStringLiteral("--import"), ImportFixture(QStringLiteral("statement-sgml.ofx")), reg, QStringLiteral("--dry-run")});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith("2024-01-15,,Groceries,\"Corner Grocery\",,42.17,,954.03\n"), run.out.constData());
    }

    // A file of several accounts wants --account.
    void accounts()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, kRegister);
        const QString statement = ImportFixture(QStringLiteral("two-statements.ofx"));
        const TProgramRun none = RunProgram({QStringLiteral("--import"), statement, reg});
        QCOMPARE(none.code, 1);
        QCOMPARE(QString::fromUtf8(none.err),
                 statement + QStringLiteral(" holds 2 accounts (\"Checking 12345678\", \"Credit card 4000111122223333\"): "
                                            "choose one with --account NAME.\n"));
        QCOMPARE(ReadBytes(reg), kRegister);
        const TProgramRun card = RunProgram({QStringLiteral("--import"), statement, reg, QStringLiteral("--account"),
                                      QStringLiteral("credit card 4000111122223333")});
        QCOMPARE(card.code, 0);
        QCOMPARE(card.out, QByteArray("2024-01-22,,,\"BOOK NOOK\",,64.00,,932.20\n1 of 1 transaction added.\n"));
        QCOMPARE(ReadBytes(reg), kRegister + "2024-01-22,,,\"BOOK NOOK\",,64.00,,932.20\r\n");
    }

    // The preferences' category rule holds as in the preview.
    void categoryRequired()
    {
        TSettings stored;
        stored.AssignDefaults();
        stored.SetRequireCategory(true);
        TWindowPlacement placement;
        QVERIFY(SaveWindowSettings(QStringLiteral("Software\\Corvane\\Ledgerbox"), placement, stored.List()));
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, kRegister);
        const TProgramRun run = RunProgram({QStringLiteral("--import"), ImportFixture(QStringLiteral("european-bank.csv")), reg});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QByteArray("Nothing was imported: 1 of the payments has no category, and the preferences "
                                     "require one. Give them categories with import rules or a default category.\n"));
        QCOMPARE(ReadBytes(reg), kRegister);
    }

    // Failures: the message the preview shows, exit 1, nothing changed.
    void failures()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, kRegister);
        const QString bad = dir.filePath(QStringLiteral("bad.csv"));
        WriteBytes(bad, "Datum;Text, Art, Ort;Betrag\n05.03.2024;Miete, Haus, Nord;-850\n");
        const TStatement st = ReadStatementFile(bad);
        QVERIFY(!st.error.isEmpty());
        for (const bool dryRun : {false, true}) {
            QStringList args{QStringLiteral("--import"), bad, reg};
            if (dryRun)
                args << QStringLiteral("--dry-run");
            const TProgramRun run = RunProgram(args);
            QCOMPARE(run.code, 1);
            QCOMPARE(QString::fromUtf8(run.err), st.error + QLatin1Char('\n'));
            QCOMPARE(run.out, QByteArray());
        }
        QCOMPARE(ReadBytes(reg), kRegister);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), (QStringList{"bad.csv", "Home.lb"}));

        // A register open elsewhere is not written.
        {
            TSettings settings;
            settings.AssignDefaults();
            settings.SetLastFile(reg);
            TRegisterDoc holder(settings);
            holder.LoadRegister();
            QVERIFY(holder.HoldsLock());
            const TProgramRun locked = RunProgram(
                {QStringLiteral("--import"), ImportFixture(QStringLiteral("european-bank.csv")), reg});
            QCOMPARE(locked.code, 1);
            QVERIFY2(locked.err.endsWith(QStringLiteral("Nothing was imported into %1.\n").arg(reg).toUtf8()),
                     locked.err.constData());
            QCOMPARE(ReadBytes(reg), kRegister);
        }

        // A wrong command line.
        QCOMPARE(RunProgram({QStringLiteral("--import"), bad}).code, 2);
        QCOMPARE(RunProgram({QStringLiteral("--dry-run"), reg}).code, 2);
        const TProgramRun mixed = RunProgram({QStringLiteral("--import"), bad, QStringLiteral("--by-month"), reg});
        QCOMPARE(mixed.code, 2);
        QVERIFY(mixed.err.startsWith("ledgerbox: --by-month is an option of --report.\n"));
        const TProgramRun missing = RunProgram({QStringLiteral("--import"), bad, dir.filePath(QStringLiteral("None.lb"))});
        QCOMPARE(missing.code, 1);
    }
};

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
