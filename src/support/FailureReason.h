// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reason a file could not be read or written, as the messages of
// EFileError carry it ("Cannot read <path>: <reason>").
#include <QString>

class QFileDevice;

// The system's text of an error number.
QString SystemReason(int err);
// The reason of a failed file operation: Qt's text of the error when it has
// one, else the system's text of errno.
QString FailureReason(const QFileDevice &f, int err);
