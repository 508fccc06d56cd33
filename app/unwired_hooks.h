#pragma once
// The completeness check of the hooks the areas reach one another through: the tuning's, the
// measurements' and the refresh tick's views, filled by several wiring functions in turn, and the view each
// area was handed when it was made. A hook left empty would silently do nothing. Run once after the wiring.
#include <string>
#include <vector>

namespace ondrel::app {

class Areas;
struct FullInitialisationView;

// The hooks (and controls) of the shared views and of the areas' views still empty, each as "view.member";
// none once wired.
std::vector<std::string> UnwiredHooks(const Areas& areas);
// The same for the view the configuration read is given at start-up (made for that one call).
std::vector<std::string> UnwiredHooks(const FullInitialisationView& view);

} // namespace ondrel::app
