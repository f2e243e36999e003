// The recorder's PoE ports: the password it gives cameras on them, and how
// many there are.
#include <string>

#include "cameras.h"
#include "factory_defaults.h"
#include "output.h"
#include "params.h"
#include "paths.h"

namespace {

constexpr char POE_PASSWORD_KEY[] = "poepsd";

} // namespace

// Until the setting is stored, the factory password installed with the
// firmware applies; no password is built into the program.
void on_poe_password(const char *)
{
    char factory[64];
    char password[64];
    factory_default(POE_PASSWORD_KEY, factory, sizeof factory);
    get_param_value(PATH_CONFIG_DB, POE_PASSWORD_KEY, password, sizeof password, factory);
    cgi_output(0, password);
}

void on_poe_ports(const char *)
{
    cgi_output(0, std::to_string(get_param_int(PATH_CONFIG_DB, "max_poe_num", 0)).c_str());
}
