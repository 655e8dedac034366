// A stand-in for a slow DNS server, loaded into a test with LD_PRELOAD (Linux):
// getaddrinfo() for the one name "slow-lookup.test" takes SLOW_LOOKUP_SECONDS
// (15 unless given) and then finds nothing. A name under ".invalid", which no
// DNS server has, is found at once to be no host's, without asking the
// network. Every other name goes to the C library's own getaddrinfo().
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    if (node && std::strcmp(node, "slow-lookup.test") == 0) {
        const char* seconds = std::getenv("SLOW_LOOKUP_SECONDS");
        ::sleep(seconds ? static_cast<unsigned>(std::atoi(seconds)) : 15u);
        return EAI_NONAME;
    }
    if (node && std::strlen(node) >= 8 &&
        std::strcmp(node + std::strlen(node) - 8, ".invalid") == 0)
        return EAI_NONAME;
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
