#pragma once
// The completeness check of the hooks the areas reach one another through: the tuning's, the
// measurements' and the refresh tick's views are filled by several wiring functions in turn, and a hook
// none of them fills would silently do nothing. Run once after the wiring.
#include <string>
#include <vector>

namespace ondrel::app {

class Areas;

// The hooks (and controls) of the shared views still empty, each as "view.member"; none once wired.
std::vector<std::string> UnwiredHooks(const Areas& areas);

} // namespace ondrel::app
