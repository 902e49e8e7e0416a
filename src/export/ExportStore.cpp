// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportStore.h"
#include "shell/Registry.h"

namespace {
const QString kExportKey = QStringLiteral("Software\\Corvane\\Ledgerbox\\Export");
const QString kChoices = QStringLiteral("Choices");
} // namespace

TExportRequest LoadExportChoices()
{
    TExportRequest request;
    TRegistry reg;
    if (reg.OpenKey(kExportKey, false) && reg.ValueExists(kChoices))
        ReadExportRequestText(reg.ReadString(kChoices), request);
    return request;
}

void SaveExportChoices(const TExportRequest &request)
{
    TRegistry reg;
    if (reg.OpenKey(kExportKey, true))
        reg.WriteString(kChoices, ExportRequestText(request));
}
