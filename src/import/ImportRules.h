// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Import rules: "description contains / starts with / equals TEXT gives
// category C, and optionally a cleaner description", kept per register in
// the file beside it ("Home.rules" for "Home.lb"), one rule a line after a
// version line:
//
//     ledgerbox import rules 1
//     contains GROCERY => Food
//     starts with AMZN MKTP => Shopping => Amazon
//
// Blank lines and lines starting with "#" are passed over. Texts are matched
// with case and repeated blanks ignored; the first rule that matches wins.
#include "register/SideFile.h"

#include <QString>
#include <vector>

enum class TRuleMatch { Contains, StartsWith, Equals };

struct TImportRule {
    TRuleMatch match = TRuleMatch::Contains;
    QString text;
    QString category;
    QString description;  // the description to enter instead, empty to keep the bank's

    bool operator==(const TImportRule &o) const
    {
        return match == o.match && text == o.text && category == o.category && description == o.description;
    }
    // "contains GROCERY", as the preview names the rule.
    QString Name() const;
    bool Matches(const QString &description) const;
};

// The words of each kind of match, as the file and the rules dialog write them.
QString RuleMatchWords(TRuleMatch match);

// The rules in the order they are tried.
struct TImportRules {
    std::vector<TImportRule> rules;
    // The first rule that matches the description, -1 when none does.
    int Match(const QString &description) const;
    // The file's text, and back; a line that is no rule throws the file's
    // LineError.
    QString ToText() const;
    static TImportRules FromText(const QString &text, const TSideFile &file);
    // Why a rule cannot be kept (empty text or category, " => " or a line
    // break inside a field), or empty when it can.
    static QString Problem(const TImportRule &rule);
};

// The text of a "contains" rule offered for a description: its words up to
// the first that holds a digit (store numbers, dates, references), or the
// whole description when that leaves nothing.
QString OfferedRuleText(const QString &description);

// The rules file of a register, read and written through TSideFile (safely,
// under the register's lock, never over another program's version).
class TImportRulesFile {
public:
    explicit TImportRulesFile(const QString &registerPath);
    // Reads the file; no file is no rules. Throws EFileError.
    void Load();
    const TImportRules &Rules() const { return FRules; }
    // Replaces the rules and writes the file (removes it when none are
    // left). Throws ESideFileChanged or EFileError; the rules kept here are
    // then unchanged.
    void Save(const TImportRules &rules);
    QString Path() const { return FFile.Path(); }

private:
    TSideFile FFile;
    TImportRules FRules;
};
