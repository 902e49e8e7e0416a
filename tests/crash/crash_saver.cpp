// SPDX-License-Identifier: GPL-3.0-or-later
// Child process of the crash test: saves a large register again and again,
// alternating between versions 1 and 2, until it is killed. Prints "ready"
// once the register is built and "saved" after every save. With "sort" the
// register is built in no date order each time and sorted by date (which
// saves it first), "saved" printed after every sort.
// Usage: lb_crash_saver REGISTER ENTRIES [sort]
#include "CrashRegister.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "sort") == 0)) {
        std::fprintf(stderr, "usage: lb_crash_saver REGISTER ENTRIES [sort]\n");
        return 2;
    }
    const bool sort = argc == 4;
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
        if (sort && i > 0)
            FillCrashRegister(doc.Table(), std::atoi(argv[2]));
        SetCrashVersion(doc.Table(), 1 + i % 2);
        if (sort)
            doc.SortByDate(false);
        else
            doc.SaveRegister();
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
