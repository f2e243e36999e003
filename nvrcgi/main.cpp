// nvrcgi: one run serves one HTTP request as a CGI program.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "admission.h"
#include "modules.h"
#include "request_env.h"

// Exported for the platform logging library, which reads them; unused here.
extern "C" {
int32_t global_debug_mask = 0;
int32_t global_debug_hook = 0;
}

// The answer is whole when the entry returns.  The web server ends it when
// its pipe closes, which would otherwise wait until the kernel has taken this
// process's memory back; handing over the end now lets it send the answer on
// meanwhile.  fd 1 becomes a copy of fd 2 (the server's error log): it stays
// taken, so no file opened later gets its number, and a stray write after the
// answer lands where errors do.  Without a valid fd 2 nothing changes.
static void end_answer()
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

int main()
{
    modules_register();
    int status = cgi_entry(admit_request);
    end_answer();
    modules_unregister();
    return status;
}
