// Floor 4 (config/): may include core/, board/, eval/, suicide_tables/,
// search/ and partner/.
// The reader of "tarvo.rc", which sets the settings of core/settings.h
// (or their defaults), and what it remembers of the file.
#pragma once

namespace tarvo {

constexpr int CONFIG_SIGNATURE_SIZE = 32;

extern int config_loaded;  // the file was read
// Decimal text summarising the switches, shown to a chess server on "new";
// "110" when no configuration file was read.
extern char config_signature[CONFIG_SIGNATURE_SIZE];

// Reads "tarvo.rc" from the first data folder that has it
// (core/data_files.h) or sets the defaults (printing
// "No configuration file!\n"), then scales the king tables and allocates the
// transposition tables and the evaluation cache.
void read_config();
// Applies eval_scale to the configured king tables (only when a file was
// read and the scale is not 1) and builds the proximity grid.
void scale_eval_tables();

}  // namespace tarvo
