#pragma once
// The configuration values the program does not take as they stand: a text that is no number where a
// number is asked, a number outside its range, a word its key does not know. The program goes on with
// another value (the default, a bound, the low bits it keeps) or leaves the setting alone; each such value
// is said once, when the file is read, with its key, the value and what is used instead
// (receiver::ReplacedValueLine).
// Free texts (captions, the station's texts, the report service's address, which the reports check when
// they post) and switches that take any value are never replaced. OM_ID, which the program cuts and makes
// safe for file names, is the report service's user name: it stays out of the log (the window shows the
// call sign it keeps). The [UDP] values are said where they
// are used: the stream output's set-up and the configuration messages' listener.
#include "app/config/config_read.h"

namespace ondrel::app {

// The lines for the values read, in the order of the keys: `mainValues` holds every key of the main file
// as read, `secondValues` the [PIDs] programme count and rows read from the second file (a row only for a
// programme the count takes). `calibrationFromEeprom`: the board's record gives the correction, so the
// Calibration_ppm setting is not used.
MemoLines ReplacedValueLines(const receiver::ConfigSettings& mainValues, const receiver::ConfigSettings& secondValues,
                             const ConfigReadContext& context, bool calibrationFromEeprom);

} // namespace ondrel::app
