// SQLite's archive carries the SQL math functions (acos() ... trunc()), so
// any program that links it needs libm, and the loader maps and relocates
// libm at every start even though no statement of ours calls them.  For
// nvrcgi, which starts once per request, that is a tenth of its start-up
// time and about 340 KiB of its resident memory.  Linked into such a program,
// these definitions satisfy SQLite instead: libm is opened on the first call
// only.  Where libm is already loaded, dlopen hands back that copy.
#include <cmath>
#include <dlfcn.h>

namespace {

void *libm_symbol(const char *name)
{
    static void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return libm ? dlsym(libm, name) : nullptr;
}

template <typename Fn> Fn libm_function(const char *name)
{
    return reinterpret_cast<Fn>(libm_symbol(name));
}

} // namespace

#define NVR_LIBM_UNARY(name)                                                                       \
    extern "C" double name(double x) noexcept                                                      \
    {                                                                                              \
        static auto fn = libm_function<double (*)(double)>(#name);                                 \
        return fn ? fn(x) : NAN;                                                                   \
    }
#define NVR_LIBM_BINARY(name)                                                                      \
    extern "C" double name(double x, double y) noexcept                                            \
    {                                                                                              \
        static auto fn = libm_function<double (*)(double, double)>(#name);                         \
        return fn ? fn(x, y) : NAN;                                                                \
    }

NVR_LIBM_UNARY(acos)
NVR_LIBM_UNARY(acosh)
NVR_LIBM_UNARY(asin)
NVR_LIBM_UNARY(asinh)
NVR_LIBM_UNARY(atan)
NVR_LIBM_UNARY(atanh)
NVR_LIBM_UNARY(cos)
NVR_LIBM_UNARY(cosh)
NVR_LIBM_UNARY(exp)
NVR_LIBM_UNARY(log)
NVR_LIBM_UNARY(sin)
NVR_LIBM_UNARY(sinh)
NVR_LIBM_UNARY(sqrt)
NVR_LIBM_UNARY(tan)
NVR_LIBM_UNARY(tanh)
NVR_LIBM_UNARY(trunc)
NVR_LIBM_BINARY(atan2)
NVR_LIBM_BINARY(fmod)
NVR_LIBM_BINARY(pow)
