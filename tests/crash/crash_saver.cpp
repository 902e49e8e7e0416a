// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the crash test: saves a large register again and again,
// alternating between versions 1 and 2, until it is killed. Prints "ready"
// once the register is built and "saved" after every save.
// Usage: lb_crash_saver REGISTER ENTRIES
#include "CrashRegister.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lb_crash_saver REGISTER ENTRIES\n");
        return 2;
    }
    TSettings settings;
    settings.AssignDefaults();
    settings.SetBackupCount(0);
    settings.SetLastFile(QString::fromLocal8Bit(argv[1]));
    TRegisterDoc doc(settings);
    // Opened as the program opens it, so that the saves replace the version
    // it read (and a lock left by a killed saver is taken over).
    doc.LoadRegister();
    FillCrashRegister(doc.Table(), std::atoi(argv[2]));
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        SetCrashVersion(doc.Table(), 1 + i % 2);
        doc.SaveRegister();
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
