#pragma once
// The sample configuration file: every key the configuration read knows, set to its default, each under a
// comment that says what it does. It is made from the read's own key tables (config_settings.h), so a key
// added there appears here with its default; a key without a description is refused by the tests. An
// installed receiver writes it as the user's ondrelConfig.ini on its first start, and the installation puts
// a copy of it in share/ondrel/.
#include <string>
#include <string_view>

namespace ondrel::receiver {

// The whole file text, lines ending with "\n".
std::string SampleConfiguration();

// The description of `key` in the sample (keys of the presets and programme rows by their name without
// the number, e.g. "Freq<n>Offset" for Freq3Offset), or empty when it has none.
std::string_view SampleDescription(std::string_view key);

} // namespace ondrel::receiver
