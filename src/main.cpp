#include <cstdio>

// The desktop window is not part of this build yet: say so rather than pretend.
int main()
{
    std::fputs("Quorvel " QUORVEL_VERSION ": the desktop window is not built yet. This build holds the item store "
               "and its tests; run `make test` to exercise them.\n",
        stderr);
    return 1;
}
