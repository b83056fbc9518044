// Configuration storage.
#include "config/config.h"

namespace tarvo {

char config_signature[CONFIG_SIGNATURE_SIZE] = "110";

}  // namespace tarvo
