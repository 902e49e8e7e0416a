// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AppError.h"
#include <new>

TFailure FailureOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ECancelled &e) {
        return {TFailureKind::Cancelled, e.message()};
    } catch (const AppError &e) {
        return {TFailureKind::Error, e.message()};
    } catch (const std::bad_alloc &) {
        return {TFailureKind::OutOfMemory, QStringLiteral("Out of memory.")};
    } catch (const std::exception &e) {
        return {TFailureKind::Other, QString::fromLocal8Bit(e.what())};
    }
}
