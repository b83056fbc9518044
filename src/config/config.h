// Configuration values read from "tarvo.rc".
#pragma once

namespace tarvo {

constexpr int CONFIG_SIGNATURE_SIZE = 64;

// Short text naming the configuration in use, shown to a chess server on
// "new"; "110" when no configuration file was read.
extern char config_signature[CONFIG_SIGNATURE_SIZE];

}  // namespace tarvo
