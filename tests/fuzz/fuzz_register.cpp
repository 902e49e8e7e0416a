// SPDX-License-Identifier: GPL-3.0-or-later
// A register file's bytes through the reader (encoding, comma text, the
// seven-field upgrade answered either way), then saved and loaded again: the
// table reads back the same, and the saves after the first write the same
// bytes.
#include "FuzzSupport.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/TextFile.h"

#include <QFile>

namespace {

// What a cell becomes on the way through a file: a blank cell is written as
// one space; a NUL would end the text and is left out; a lone surrogate has
// no encoded form and becomes U+FFFD.
QString Written(QString s)
{
    if (s.isEmpty())
        return QStringLiteral(" ");
    s.remove(QChar(0));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            s[i] = QChar(0xFFFD);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzWorld &world = TFuzzWorld::instance();
    TFuzzInput in{data, size};
    world.prompts.yes = in.Byte() & 1;  // the answer to the upgrade question
    const QByteArray bytes = in.Rest();
    const QString path = world.dir + QStringLiteral("/Home.lb");

    TSettings settings;
    settings.AssignDefaults();
    settings.SetBackupCount(0);
    settings.SetBackupDate(0);
    settings.SetLastFile(path);
    TRegisterDoc doc(settings);
    TRegisterTable read;
    bool upgraded = false;
    world.prompts.asked = 0;
    const bool accepted = doc.ReadRegisterBytes(path, bytes, read, upgraded);
    FUZZ_CHECK(accepted || world.prompts.asked == 1);
    FUZZ_CHECK(!upgraded || world.prompts.yes);
    if (!accepted)
        return 0;
    FUZZ_CHECK(read.RowCount() >= 2);

    TRegisterTable copy = read;
    doc.Table().Assign(std::move(copy));
    doc.SaveRegister();

    // The saved file is read back without any question: every line has
    // eight fields.
    world.prompts.asked = 0;
    world.prompts.yes = false;
    doc.LoadRegister(path);
    FUZZ_CHECK(world.prompts.asked == 0);
    const TRegisterTable &back = doc.Table();
    FUZZ_CHECK(back.RowCount() == read.RowCount());
    for (int r = 1; r < read.RowCount(); ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            if (Written(back.Cell(c, r)) != Written(read.Cell(c, r))) {
                std::fprintf(stderr, "row %d column %d: read [%s], read back [%s]\n", r, c,
                             qPrintable(read.Cell(c, r)), qPrintable(back.Cell(c, r)));
                std::abort();
            }

    // A blank cell missing from a short line reads as the empty text and
    // a written one as a space, so the first save may change blanks; from
    // then on a load and a save give the same bytes again.
    doc.SaveRegister();
    const QByteArray second = ReadFileBytes(path);
    doc.LoadRegister(path);
    doc.SaveRegister();
    FUZZ_CHECK(ReadFileBytes(path) == second);
    QFile::remove(path);
    return 0;
}
