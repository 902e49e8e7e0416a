// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of an exported file: text gathered in UTF-16 and turned into
// UTF-8 a block at a time, each line ended by the file's line break.
#include <QByteArray>
#include <QString>
#include <vector>

class TExportText {
public:
    explicit TExportText(const char *lineBreak) : FBreak(QLatin1String(lineBreak)) {}

    // Appends to the line being made.
    QString &Line() { return FText; }
    // Ends the line being made.
    void EndLine()
    {
        FText += FBreak;
        if (FText.size() >= 32768)
            Flush();
    }
    void AddLine(QStringView line)
    {
        FText += line;
        EndLine();
    }
    // Remembers the place in the bytes where the text made so far ends (at
    // a character that is not half of a surrogate pair); Take() gives them.
    void Mark() { FPending.push_back(FText.size()); }
    QByteArray Take()
    {
        Flush();
        return std::move(FBytes);
    }
    // The places remembered by Mark(), as offsets into the bytes of Take().
    std::vector<qsizetype> TakeMarks() { return std::move(FMarks); }

private:
    void Flush()
    {
        const qsizetype base = FBytes.size();
        FBytes += FText.toUtf8();
        if (!FPending.empty()) {
            if (FBytes.size() - base == FText.size()) {
                // Plain ASCII: a character is a byte.
                for (const qsizetype at : FPending)
                    FMarks.push_back(base + at);
            } else {
                // Each stretch between places encoded on its own gives the
                // same bytes, since no place cuts a surrogate pair.
                FBytes.truncate(base);
                qsizetype from = 0;
                for (const qsizetype at : FPending) {
                    FBytes += QStringView(FText).mid(from, at - from).toUtf8();
                    FMarks.push_back(FBytes.size());
                    from = at;
                }
                FBytes += QStringView(FText).mid(from).toUtf8();
            }
            FPending.clear();
        }
        FText.clear();
    }
    QLatin1String FBreak;
    QString FText;
    QByteArray FBytes;
    std::vector<qsizetype> FPending;   // places in FText
    std::vector<qsizetype> FMarks;     // places in FBytes
};
