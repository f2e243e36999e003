// nvrcgi: one run serves one HTTP request as a CGI program.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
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
// meanwhile.  Output then goes to /dev/null, so fd 1 stays taken and no file
// opened later can receive a stray write meant for the answer.
static void end_answer()
{
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    dup2(null, STDOUT_FILENO);
    close(null);
}

int main()
{
    modules_register();
    int status = cgi_entry(admit_request);
    end_answer();
    modules_unregister();
    return status;
}
