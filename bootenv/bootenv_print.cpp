// Prints boot environment variables from a shell: every variable, the named
// ones as name=value, or with "-n name" one value alone.
#include "bootenv.h"

int main(int argc, char *argv[])
{
    return fw_printenv(argc, argv) == 0 ? 0 : 1;
}
