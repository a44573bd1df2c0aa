#include "app.h"

int main()
{
#ifdef QUORVEL_AUTOMATION
    // The end-to-end tests' program: the same start-up, driveable by WebDriver.
    return quorvel::run({ .automation_allowed = true });
#else
    return quorvel::run();
#endif
}
