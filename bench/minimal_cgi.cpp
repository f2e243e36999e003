// The least a CGI program can do: print a header.  The yardstick for the
// start-up cost of nvrcgi.
#include <cstdio>

int main()
{
    std::fputs("Content-type: text/plain\r\n\r\n", stdout);
    return 0;
}
