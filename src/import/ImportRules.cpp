// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ImportRules.h"
#include "support/LineReader.h"
#include "support/Strings.h"

namespace {

const QString kVersionLine = QStringLiteral("ledgerbox import rules 1");
const QString kArrow = QStringLiteral(" => ");

// Lower case, blanks of any kind and number folded to one space.
QString Folded(const QString &s) { return s.simplified().toCaseFolded(); }

const TRuleMatch kMatches[] = {TRuleMatch::Contains, TRuleMatch::StartsWith, TRuleMatch::Equals};

} // namespace

QString RuleMatchWords(TRuleMatch match)
{
    switch (match) {
    case TRuleMatch::StartsWith: return QStringLiteral("starts with");
    case TRuleMatch::Equals: return QStringLiteral("equals");
    case TRuleMatch::Contains: break;
    }
    return QStringLiteral("contains");
}

QString TImportRule::Name() const { return RuleMatchWords(match) + QLatin1Char(' ') + text; }

bool TImportRule::Matches(const QString &desc) const
{
    const QString d = Folded(desc), t = Folded(text);
    if (t.isEmpty())
        return false;
    switch (match) {
    case TRuleMatch::StartsWith: return d.startsWith(t);
    case TRuleMatch::Equals: return d == t;
    case TRuleMatch::Contains: break;
    }
    return d.contains(t);
}

int TImportRules::Match(const QString &description) const
{
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].Matches(description))
            return int(i);
    return -1;
}

QString TImportRules::Problem(const TImportRule &r)
{
    if (TrimBlanks(r.text).isEmpty())
        return QStringLiteral("A rule needs the text to look for.");
    if (TrimBlanks(r.category).isEmpty())
        return QStringLiteral("A rule needs a category.");
    for (const QString *f : {&r.text, &r.category, &r.description})
        if (f->contains(kArrow.trimmed()) || f->contains(QLatin1Char('\n')) || f->contains(QLatin1Char('\r')))
            return QStringLiteral("\"%1\" cannot hold \"=>\" or a line break.").arg(*f);
    return QString();
}

QString TImportRules::ToText() const
{
    QString out = kVersionLine + QLatin1Char('\n');
    for (const TImportRule &r : rules) {
        out += RuleMatchWords(r.match) + QLatin1Char(' ') + TrimBlanks(r.text) + kArrow + TrimBlanks(r.category);
        if (!TrimBlanks(r.description).isEmpty())
            out += kArrow + TrimBlanks(r.description);
        out += QLatin1Char('\n');
    }
    return out;
}

TImportRules TImportRules::FromText(const QString &text, const TSideFile &file)
{
    TImportRules out;
    int lineNo = 0;
    bool versionSeen = false;
    ForEachLine(text, [&](QStringView view) {
        ++lineNo;
        const QString line = TrimBlanks(view.toString());
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            return;
        if (!versionSeen) {
            if (line != kVersionLine)
                throw file.LineError(lineNo, QStringLiteral("the first line must be \"%1\".").arg(kVersionLine));
            versionSeen = true;
            return;
        }
        TImportRule r;
        bool known = false;
        QString rest;
        for (TRuleMatch m : kMatches) {
            const QString words = RuleMatchWords(m) + QLatin1Char(' ');
            if (line.startsWith(words, Qt::CaseInsensitive)) {
                r.match = m;
                rest = line.mid(words.size());
                known = true;
                break;
            }
        }
        if (!known)
            throw file.LineError(lineNo, QStringLiteral("a rule starts with \"contains\", \"starts with\" or \"equals\"."));
        const QStringList parts = rest.split(kArrow.trimmed());
        if (parts.size() < 2 || parts.size() > 3)
            throw file.LineError(lineNo, QStringLiteral("a rule is TEXT => CATEGORY, optionally followed by => DESCRIPTION."));
        r.text = TrimBlanks(parts[0]);
        r.category = TrimBlanks(parts[1]);
        r.description = parts.size() > 2 ? TrimBlanks(parts[2]) : QString();
        if (r.text.isEmpty() || r.category.isEmpty())
            throw file.LineError(lineNo, QStringLiteral("a rule needs both the text to look for and a category."));
        out.rules.push_back(std::move(r));
    });
    return out;
}

QString OfferedRuleText(const QString &description)
{
    const QStringList words = description.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &w : words) {
        bool digit = false;
        for (const QChar c : w)
            digit = digit || c.isDigit();
        if (digit)
            break;
        kept << w;
    }
    return kept.isEmpty() ? description.simplified() : kept.join(QLatin1Char(' '));
}

TImportRulesFile::TImportRulesFile(const QString &registerPath) : FFile(registerPath, QStringLiteral("rules")) {}

void TImportRulesFile::Load() { FRules = TImportRules::FromText(FFile.Read(), FFile); }

void TImportRulesFile::Save(const TImportRules &rules)
{
    if (rules.rules.empty()) {
        FFile.Remove();
    } else {
        FFile.Write(rules.ToText());
    }
    FRules = rules;
}
