#pragma once
// The reception reports and the picture reports, and what they read of the front-end and programme areas.

namespace ondrel::app {

class Areas;
class WindowLink;
struct Panels;

void WireReports(Areas& a, const Panels& p, WindowLink& w);

} // namespace ondrel::app
