// SPDX-License-Identifier: GPL-3.0-or-later
// A fuzzed register through the three reports, with options from the input:
// each report either is written or ends with the error it names, and never
// changes the register.
#include "FuzzSupport.h"
#include "register/RegisterDoc.h"
#include "reports/Reports.h"
#include "support/AppError.h"
#include "support/Dates.h"
#include "support/TextFile.h"

#include <QFile>
#include <QVector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzWorld &world = TFuzzWorld::instance();
    TFuzzInput in{data, size};
    const uint8_t options = in.Byte();
    const uint8_t width = in.Byte();
    const uint8_t from = in.Byte();
    const uint8_t to = in.Byte();
    const QString path = world.dir + QStringLiteral("/Home.lb");

    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(path);
    settings.SetCategoryRefunds(options & 1);
    settings.SetTextStack(options & 2);
    settings.SetTextWidth(options & 4 ? 0 : width);
    if (options & 8) {
        settings.SetTextDate1(EncodeDate(2020 + from % 8, 1 + from / 8 % 12, 1));
        settings.SetTextDate2(EncodeDate(2020 + to % 8, 1 + to / 8 % 12, 28));
    }
    TRegisterDoc doc(settings);
    TRegisterTable table;
    bool upgraded = false;
    world.prompts.yes = true;
    if (!doc.ReadRegisterBytes(path, in.Rest(), table, upgraded))
        return 0;
    const TRegisterTable before = table;
    auto same = [&] {
        if (table.RowCount() != before.RowCount())
            return false;
        for (int r = 0; r < table.RowCount(); ++r)
            if (table.RowCommaText(r) != before.RowCommaText(r))
                return false;
        return true;
    };

    const QString summary = path.left(path.size() - 3) + QStringLiteral(" Category Summary.txt");
    try {
        FUZZ_CHECK(CategorySummaryReport(table, settings, nullptr) == summary);
        FUZZ_CHECK(QFile::exists(summary));
    } catch (const EConvertError &) {
        FUZZ_CHECK(!QFile::exists(summary));
    }
    // The summary's pass in parts: the same bytes, or the same failure.
    auto summaryInParts = [&](int parts) {
        try {
            return CategorySummaryBytesInParts(table, settings, parts);
        } catch (const EConvertError &e) {
            return e.message().toUtf8();
        }
    };
    FUZZ_CHECK(summaryInParts(3) == summaryInParts(1));
    for (int mode = 0; mode < 4; ++mode) {
        try {
            CategoryDetailReport(table, settings, mode & 1, mode & 2, nullptr);
        } catch (const EConvertError &) {
        }
    }
    const QVector<int> widths{70, 50, 80, 200, 20, 70, 70, 80};
    const QString text = path.left(path.size() - 3) + QStringLiteral(".txt");
    world.prompts.yes = true;  // replace the file of the last input
    FUZZ_CHECK(TextReport(table, settings, widths, 640, nullptr));
    const QStringList lines = ReadTextLines(text);
    FUZZ_CHECK(!lines.isEmpty());
    FUZZ_CHECK(same());
    for (const QString &f : QDir(world.dir).entryList(QDir::Files))
        QFile::remove(world.dir + QLatin1Char('/') + f);
    return 0;
}
