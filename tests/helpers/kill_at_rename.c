// Preloaded into a program under test: the program kills itself (SIGKILL, as a power cut or
// the OOM killer would end it) when it renames a file onto the path named by
// ARCHVANE_KILL_AT_RENAME_TO, right before the rename. What it leaves is what an
// interrupted write leaves at its last step.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int rename(const char *from, const char *to)
{
    const char *target = getenv("ARCHVANE_KILL_AT_RENAME_TO");
    if (target && strcmp(target, to) == 0)
        kill(getpid(), SIGKILL);
    // POSIX's way from dlsym's object pointer to a function pointer.
    int (*real)(const char *, const char *) = NULL;
    void *symbol = dlsym(RTLD_NEXT, "rename");
    memcpy(&real, &symbol, sizeof real);
    return real(from, to);
}
