#pragma once
// The comma text of a list of fields, and the reading of delimited text.
//
// Writing: a field holding a double quote, a comma or any character from 1
// to 32 is quoted (inner quotes doubled); any other field is written as it
// is; fields are joined by ","; a list of one empty field is written "".
//
// Reading: blanks (characters 1 to 32) before a field are skipped; a field
// that begins with a double quote runs to the next lone quote (a doubled
// quote stands for one); any other field runs to the next delimiter or
// blank. A delimiter that is the last character adds an empty field.
#include <QString>
#include <QStringList>
#include <functional>

// True when the field must be quoted in comma text.
bool NeedsQuotes(QStringView field);
// Appends one field in comma-text form.
void AppendCommaField(QString &out, QStringView field);
QString CommaText(const QStringList &fields);

// Calls fn for every field of a delimited line, in order.
void ForEachDelimitedField(QStringView text, QChar delimiter,
                           const std::function<void(QStringView)> &fn);
QStringList ReadDelimited(QStringView text, QChar delimiter);
