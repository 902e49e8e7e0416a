// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/CommandImport.h"
#include "import/ImportEntries.h"
#include "import/ImportRules.h"
#include "import/ImportStore.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/AppError.h"
#include "support/MsgDlg.h"
#include "support/TextFile.h"

#include <QFileInfo>
#include <QIODevice>

namespace {

// No one is there to answer: every question takes its safe answer (a
// register in use elsewhere is not opened, another program's version is not
// written over) and is shown with the messages on standard error.
class TUnattendedPrompts : public Prompts {
public:
    explicit TUnattendedPrompts(QIODevice &err) : FErr(err), FPrevious(&Prompts::instance())
    {
        Prompts::setInstance(this);
    }
    ~TUnattendedPrompts() override { Prompts::setInstance(FPrevious); }

    TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons,
                               QObject *owner, int helpContext, const QString &helpFile) override
    {
        Q_UNUSED(type) Q_UNUSED(owner) Q_UNUSED(helpContext) Q_UNUSED(helpFile)
        QString text = msg;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FErr.write((caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit());
        switch (CancelButton(buttons)) {
        case mbCancel: return TModalResult::mrCancel;
        case mbNo: return TModalResult::mrNo;
        default: return TModalResult::mrOk;
        }
    }

private:
    QIODevice &FErr;
    Prompts *FPrevious;
};

QString LeftOutLine(const QString &why, const TImportEntry &e)
{
    return QStringLiteral("%1: %2 %3 %4")
        .arg(why, DateText(FromQDate(e.date)), e.description, AmountTextPlain(e.amount));
}

} // namespace

int RunStatementImport(const TImportRequest &rq, TSettings &settings, QIODevice &out, QIODevice &err)
{
    auto fail = [&](const QString &message) {
        err.write((message + QLatin1Char('\n')).toLocal8Bit());
        return 1;
    };
    TUnattendedPrompts prompts(err);
    try {
        TStatement st = ReadStatementFile(rq.statement, [](const QString &sig, TCsvLayout &l) { return LoadCsvLayout(sig, l); });
        if (!st.error.isEmpty())
            return fail(st.error);
        if (st.accounts.size() > 1) {
            QStringList names;
            for (const TStatementAccount &a : st.accounts)
                names << QLatin1Char('"') + a.name + QLatin1Char('"');
            if (rq.account.isEmpty())
                return fail(QStringLiteral("%1 holds %2 accounts (%3): choose one with --account NAME.")
                                .arg(rq.statement)
                                .arg(st.accounts.size())
                                .arg(names.join(QStringLiteral(", "))));
            const int account = FindAccount(st, rq.account);
            if (account < 0)
                return fail(QStringLiteral("%1 holds no account named \"%2\"; its accounts are %3.")
                                .arg(rq.statement, rq.account, names.join(QStringLiteral(", "))));
            ChooseAccount(st, account);
        } else if (!rq.account.isEmpty()) {
            return fail(QStringLiteral("%1 holds one account only; --account is for files of several.").arg(rq.statement));
        }

        // The register: for a real import through the document's own load,
        // which takes its lock; for a dry run only read.
        if (!QFileInfo(rq.registerPath).isFile())
            return fail(QStringLiteral("Cannot import into %1: there is no such register file.").arg(rq.registerPath));
        settings.SetLastFile(rq.registerPath);
        TRegisterDoc doc(settings);
        if (rq.dryRun) {
            TRegisterTable table;
            bool upgraded = false;
            if (!doc.ReadRegisterBytes(rq.registerPath, ReadFileBytes(rq.registerPath), table, upgraded))
                return fail(QStringLiteral("%1 was not read.").arg(rq.registerPath));
            doc.Table().Assign(std::move(table));
        } else {
            doc.LoadRegister(rq.registerPath);
            // A register in use elsewhere is not opened (the question, answered
            // No, is on standard error).
            if (!doc.HoldsLock())
                return fail(QStringLiteral("Nothing was imported into %1.").arg(rq.registerPath));
        }

        TImportRulesFile rules(rq.registerPath);
        rules.Load();
        const std::vector<TDuplicateKind> kinds =
            FindDuplicates(doc.Table(), st.txns, LoadImportedIds(rq.registerPath), &rules.Rules());
        const std::vector<TImportEntry> entries =
            MakeImportEntries(doc.Table(), st.txns, settings.DefaultCategory(), &rules.Rules());
        // What the preview ticks: every usable transaction not in the register.
        std::vector<TImportEntry> ticked;
        std::vector<size_t> tickedIndex;
        std::vector<QString> lines(entries.size());
        int duplicates = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const TImportEntry &e = entries[i];
            if (e.description.isEmpty())
                lines[i] = LeftOutLine(QStringLiteral("no description"), e);
            else if (RoundToCents(e.amount) == 0)
                lines[i] = LeftOutLine(QStringLiteral("no amount"), e);
            else if (kinds[i] != TDuplicateKind::None) {
                lines[i] = LeftOutLine(kinds[i] == TDuplicateKind::ImportedBefore ? QStringLiteral("imported before")
                                                                                  : QStringLiteral("already in the register"),
                                       e);
                ++duplicates;
            } else {
                ticked.push_back(e);
                tickedIndex.push_back(i);
            }
        }
        // The preview's category rule: a payment needs a category.
        if (settings.RequireCategory()) {
            int missing = 0;
            for (const TImportEntry &e : ticked)
                missing += e.amount < 0 && e.category.isEmpty() ? 1 : 0;
            if (missing > 0)
                return fail(QStringLiteral("Nothing was imported: %1 of the payments %2 no category, and the "
                                           "preferences require one. Give them categories with import rules or "
                                           "a default category.")
                                .arg(missing)
                                .arg(missing == 1 ? QStringLiteral("has") : QStringLiteral("have")));
        }
        TImportChange change;
        if (!ticked.empty())
            change = rq.dryRun ? InsertImportedEntries(doc, ticked) : EnterImportedEntries(doc, ticked);
        for (size_t j = 0; j < change.rows.size(); ++j)
            lines[tickedIndex[change.entries[j]]] = doc.Table().RowCommaText(change.rows[j]);
        if (!rq.dryRun)
            AddImportedIds(rq.registerPath, change.bankIds);

        QString text;
        for (const QString &l : lines)
            text += l + QLatin1Char('\n');
        const int all = int(entries.size()), added = int(change.rows.size());
        const QString done = rq.dryRun ? QStringLiteral("would be added") : QStringLiteral("added");
        text += all == 1 ? QStringLiteral("%1 of 1 transaction %2").arg(added).arg(done)
                         : QStringLiteral("%1 of %2 transactions %3").arg(added).arg(all).arg(done);
        if (duplicates == 1)
            text += QStringLiteral("; 1 is already in the register");
        else if (duplicates > 1)
            text += QStringLiteral("; %1 are already in the register").arg(duplicates);
        text += rq.dryRun ? QStringLiteral(" (a dry run: nothing was changed).\n") : QStringLiteral(".\n");
        out.write(text.toLocal8Bit());
        return 0;
    } catch (const std::exception &) {
        const TFailure failure = FailureOf();
        if (failure.kind == TFailureKind::Other)
            throw;
        return fail(failure.message);
    }
}
