// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of an exported file: text gathered in UTF-16 and turned into
// UTF-8 a block at a time, each line ended by the file's line break.
#include <QByteArray>
#include <QString>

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
    QByteArray Take()
    {
        Flush();
        return std::move(FBytes);
    }

private:
    void Flush()
    {
        FBytes += FText.toUtf8();
        FText.clear();
    }
    QLatin1String FBreak;
    QString FText;
    QByteArray FBytes;
};
