// Child process of the crash test: saves a large register again and again,
// alternating between versions 1 and 2, until it is killed. Prints "ready"
// once the register is built and "saved" after every save.
// Usage: lb_crash_saver REGISTER ENTRIES
#include "CrashRegister.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/MsgDlg.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The register on disk is the one a killed saver left: the saver replaces it
// without asking (the program would ask whether to overwrite it).
class TOverwrite : public Prompts {
public:
    TModalResult ShowMsgDialog(const QString &, const QString &, TMsgDlgType, TMsgDlgButtons, QObject *, int,
                               const QString &) override
    {
        return TModalResult::mrOk;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lb_crash_saver REGISTER ENTRIES\n");
        return 2;
    }
    TOverwrite overwrite;
    Prompts::setInstance(&overwrite);
    TSettings settings;
    settings.AssignDefaults();
    settings.SetBackupCount(0);
    settings.SetLastFile(QString::fromLocal8Bit(argv[1]));
    TRegisterDoc doc(settings);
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
