// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Export Register remembers in the per-user settings store: the
// choices of the last export (group "Export", value "Choices"), stored when
// an export is made, as ExportRequestText writes them.
#include "export/RegisterExport.h"

// The last choices, or the first ones when none are stored.
TExportRequest LoadExportChoices();
void SaveExportChoices(const TExportRequest &request);
