#include "app.h"

int main()
{
    return quorvel::run();
}
