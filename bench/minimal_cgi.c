/* The least a CGI program can do: print a header and an empty JSON object.
 * The yardstick of nvrcgi's start-up and of its request path. */
#include <stdio.h>

int main(void)
{
    fputs("Content-type: text/plain\r\n\r\n{}", stdout);
    return 0;
}
