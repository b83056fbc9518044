// The network files built into the binary: the build names them (the
// TARVO_NETWORK_ macros hold their paths) and the assembler takes their
// bytes in as they are.
#include <cstddef>

#include "eval/network.h"

#ifdef TARVO_NETWORK_NORMAL
asm(".section .rodata\n"
    ".balign 64\n"
    ".global tarvo_network_normal_start\n"
    "tarvo_network_normal_start:\n"
    ".incbin \"" TARVO_NETWORK_NORMAL "\"\n"
    ".global tarvo_network_normal_end\n"
    "tarvo_network_normal_end:\n"
    ".previous\n");
extern "C" const unsigned char tarvo_network_normal_start[];
extern "C" const unsigned char tarvo_network_normal_end[];
#endif

namespace tarvo {

const unsigned char* built_in_network(int variant_code, size_t* size) {
#ifdef TARVO_NETWORK_NORMAL
    if (variant_code == VARIANT_NORMAL) {
        *size = static_cast<size_t>(tarvo_network_normal_end - tarvo_network_normal_start);
        return tarvo_network_normal_start;
    }
#endif
    (void)variant_code;
    *size = 0;
    return nullptr;
}

const char* built_in_network_name(int variant_code) {
#ifdef TARVO_NETWORK_NORMAL_NAME
    if (variant_code == VARIANT_NORMAL) return TARVO_NETWORK_NORMAL_NAME;
#endif
    (void)variant_code;
    return "";
}

}  // namespace tarvo
