// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register as an OFX 2 bank statement (XML in UTF-8): one STMTTRN per
// entry and the ledger balance of the last one.
#include "export/ExportEntry.h"

#include <QByteArray>
#include <QString>

// The account the statement names.
struct TOfxAccount {
    QString accountId;  // at most 22 characters
    QString currency;   // ISO 4217
};

// The register's file name (without its folder and extension, cut to 22
// characters) and the currency of the user's locale ("XXX", no currency,
// when the locale names none).
TOfxAccount OfxAccountFor(const QString &registerPath);

// The longest NAME of a transaction; a longer description goes whole into
// MEMO.
constexpr int kOfxNameMax = 32;

// TRNTYPE CHECK (a payment with a check number), DEBIT or CREDIT; DTPOSTED
// the entry's day; TRNAMT signed; FITID the day and a hash of the entry's
// texts and amount (a second identical entry adds "-2", and so on); NAME
// the description cut to 32 characters; MEMO the whole description when it
// was cut; CHECKNUM. The statement's dates, the server's date and the
// balance's date are the first and the last entry's days, so the same
// entries always give the same bytes. rows is not empty.
QByteArray OfxExportBytes(const TRegisterTable &table, const std::vector<int> &rows, const TOfxAccount &account,
                          const TExportProgress &progress = {});
// The same bytes in parts, one after the other (made side by side).
std::vector<QByteArray> OfxExportParts(const TRegisterTable &table, const std::vector<int> &rows,
                                       const TOfxAccount &account, const TExportProgress &progress = {});
