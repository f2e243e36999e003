// nvrcgi: one run serves one HTTP request as a CGI program.
#include <cstdint>

#include "admission.h"
#include "modules.h"
#include "request_env.h"

// Exported for the platform logging library, which reads them; unused here.
extern "C" {
int32_t global_debug_mask = 0;
int32_t global_debug_hook = 0;
}

int main()
{
    modules_register();
    int status = cgi_entry(admit_request);
    modules_unregister();
    return status;
}
