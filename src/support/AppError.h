// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failures that end a command and are shown by the main window's one error
// report: file-system errors while loading or saving, conversion errors; and
// FailureOf, the one place where a failure becomes the text that reports it.
#include <QString>
#include <exception>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString &message() const { return FMessage; }

private:
    QString FMessage;
};

// A file could not be read, written, copied or renamed. The text names the
// file and carries the system's reason, e.g.
// "Cannot write /home/ann/Home.lb: No space left on device".
class EFileError : public AppError {
public:
    using AppError::AppError;
};

// Text that does not convert (a date stamp, a category name holding "=").
class EConvertError : public AppError {
public:
    using AppError::AppError;
};

// The user cancelled the command at one of its questions (for example a save
// that would overwrite another program's version of the register). Nothing
// failed: the command stops where it is, with nothing to report.
class ECancelled : public AppError {
public:
    ECancelled() : AppError(QStringLiteral("Cancelled.")) {}
};

enum class TFailureKind {
    Cancelled,    // ECancelled: nothing to report where a window ran the command
    Error,        // any other AppError
    OutOfMemory,  // std::bad_alloc
    Other         // any other std::exception
};

// A failure that ended a command, as its report reads: the error's own
// message, "Out of memory." for a failed allocation, the text of any other
// exception.
struct TFailure {
    TFailureKind kind;
    QString message;
    bool Cancelled() const { return kind == TFailureKind::Cancelled; }
};

// The failure given, by default the one being handled (call it inside a
// catch block). Only exceptions derived from std::exception are known here;
// any other goes on up.
TFailure FailureOf(const std::exception_ptr &failure = std::current_exception());
