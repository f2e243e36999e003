#include "cli.h"

int main(int argc, char **argv)
{
    // The exit status is the result code's low 8 bits (-14 is 242).
    return update_main(argc, argv);
}
